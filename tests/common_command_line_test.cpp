// Windows command lines, on every system: the exact line of each case, and
// lines that split back into their parts by the rules the C runtime of a
// started program and CommandLineToArgvW follow (the Windows process test
// checks the same lines against the system itself).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "support/command_line_cases.h"

namespace trellis::test {
namespace {

// Splits a command line as a started program's C runtime does. The program
// name runs to the first blank or tab outside double quotes, which only
// group. In an argument, 2n backslashes and a double quote give n
// backslashes and open or close a quoted part; 2n + 1 backslashes and a
// double quote give n backslashes and the quote itself; backslashes before
// anything else stay as they are; inside a quoted part two double quotes
// give one; blanks and tabs outside quotes end an argument.
std::vector<std::string> splitAsTheRuntime(const std::string& line) {
    std::vector<std::string> parts;
    size_t i = 0;
    std::string program;
    bool quoted = false;
    for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            program += line[i];
    }
    parts.push_back(program);
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        std::string arg;
        quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        parts.push_back(arg);
    }
    return parts;
}

TEST(CommandLineQuoting, EachCaseGivesItsLineAndSplitsBackIntoItsParts) {
    for (const CommandLineCase& c : commandLineCases()) {
        const std::string line = commandLine(c.program, c.args);
        EXPECT_EQ(line, c.line);
        std::vector<std::string> parts = {c.program};
        parts.insert(parts.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(splitAsTheRuntime(line), parts) << line;
    }
}

TEST(CommandLineQuoting, AnyArgumentsSplitBackAndPlainOnesAreLeftAsTheyAre) {
    // Arguments made of the characters that matter to the splitting.
    const std::string alphabet = "ab \t\"\\\n";
    std::mt19937 random(20261213);
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::string> args(random() % 4);
        for (auto& a : args) {
            a.resize(random() % 7);
            for (char& ch : a) ch = alphabet[random() % alphabet.size()];
        }
        const std::string program = round % 2 == 0 ? "C:\\Run Dir\\p.exe" : "C:\\p.exe";
        const std::string line = commandLine(program, args);
        std::vector<std::string> parts = {program};
        parts.insert(parts.end(), args.begin(), args.end());
        ASSERT_EQ(splitAsTheRuntime(line), parts) << line;

        bool plain = program.find(' ') == std::string::npos;
        std::string joined = program;
        for (const auto& a : args) {
            plain = plain && !a.empty() && a.find_first_of(" \t\"") == std::string::npos;
            joined += " " + a;
        }
        if (plain) {
            EXPECT_EQ(line, joined);
        }
    }
}

TEST(CommandLineQuoting, OneArgumentIsQuotedOnlyWhenItMustBe) {
    const struct {
        std::string argument;
        std::string quoted;
    } cases[] = {
        {"plain", "plain"},   {"", "\"\""},       {"a b", "\"a b\""}, {"tab\tx", "\"tab\tx\""},
        {"q\"", "\"q\\\"\""}, {"end\\", "end\\"}, {"a\\b", "a\\b"},   {"a\\ b\\", "\"a\\ b\\\\\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteArgument(c.argument), c.quoted) << c.argument;
}

}  // namespace
}  // namespace trellis::test
