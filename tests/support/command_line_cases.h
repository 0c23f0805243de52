// Command lines with the exact line each must give: a program name and its
// arguments, joined and quoted. The command-line test checks them on every
// system; the Windows process test also splits each line with the system's
// own rules and starts a program with it.
#pragma once

#include <string>
#include <vector>

namespace trellis::test {

struct CommandLineCase {
    std::string program;
    std::vector<std::string> args;
    std::string line;
};

inline const std::vector<CommandLineCase>& commandLineCases() {
    static const std::vector<CommandLineCase> cases = {
        {"C:\\Client\\ZeradODE.exe",
         {"E?doc?T001?123456"},
         "C:\\Client\\ZeradODE.exe E?doc?T001?123456"},
        {"C:\\My Client\\ZeradODE.exe",
         {"E?doc?T001?123456"},
         "\"C:\\My Client\\ZeradODE.exe\" E?doc?T001?123456"},
        {"C:\\My\tClient\\p.exe", {"x"}, "\"C:\\My\tClient\\p.exe\" x"},
        {"C:\\p.exe", {"a b"}, "C:\\p.exe \"a b\""},
        {"C:\\p.exe", {"a\tb"}, "C:\\p.exe \"a\tb\""},
        {"C:\\p.exe", {"say \"hi\""}, "C:\\p.exe \"say \\\"hi\\\"\""},
        {"C:\\p.exe", {"\""}, "C:\\p.exe \"\\\"\""},
        {"C:\\p.exe", {"a\\\"b"}, "C:\\p.exe \"a\\\\\\\"b\""},        // backslash before a quote
        {"C:\\p.exe", {"a\\\\\"b"}, "C:\\p.exe \"a\\\\\\\\\\\"b\""},  // two of them
        {"C:\\p.exe", {"C:\\dir with space\\"}, "C:\\p.exe \"C:\\dir with space\\\\\""},
        {"C:\\p.exe", {"C:\\dir\\"}, "C:\\p.exe C:\\dir\\"},  // no quotes: left alone
        {"C:\\p.exe", {"a\\b c"}, "C:\\p.exe \"a\\b c\""},    // backslash before no quote
        {"C:\\p.exe", {""}, "C:\\p.exe \"\""},
        {"C:\\p.exe", {"", "x", ""}, "C:\\p.exe \"\" x \"\""},
        {"C:\\p.exe", {"\xC7\xD1 \xB1\xDB"}, "C:\\p.exe \"\xC7\xD1 \xB1\xDB\""},
        // A line break or a vertical tab splits no argument: left as it is.
        {"C:\\p.exe", {"two\nlines"}, "C:\\p.exe two\nlines"},
        {"C:\\p.exe", {"v\vtab"}, "C:\\p.exe v\vtab"},
        {"C:\\p.exe", {"*", "%PATH%", "semi;colon|pipe"}, "C:\\p.exe * %PATH% semi;colon|pipe"},
        {"C:\\p.exe", {}, "C:\\p.exe"},
    };
    return cases;
}

}  // namespace trellis::test
