// Appends shared between processes: two client instances write to one lock
// log at once, and every line of each lands whole, once and in its writer's
// order, in the log and in the debug output file they share; a reader can
// open the log all the while.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/native_platform.h"
#include "support/fixture_program.h"
#include "support/loaded_library.h"
#include "support/temp_dir.h"

namespace trellis::test {
namespace {

std::vector<std::string> linesOf(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from) + "<no line end>");
    return lines;
}

// Whether a file can be opened for reading now, as another program of the
// client (a log viewer) would open it.
bool opensForReading(const std::string& path) {
#ifdef _WIN32
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    ::CloseHandle(h);
    return true;
#else
    std::ifstream in(path);
    return in.is_open() || !std::filesystem::exists(path);
#endif
}

TEST(AppendTest, TwoProcessesAppendingToTheLockLogLoseAndTearNothing) {
    const int kLines = 1000;
    const char* const kTags[] = {"P", "C"};
    TempDir run("trellis-append");
    run.makeDir("Errors");
    const std::string log = run.at("Errors/LockLog.dat");
    const std::string debug = run.at("debug.log");

    NativePlatform platform;
    ASSERT_TRUE(platform.setEnv("TRELLIS_DEBUG_OUTPUT", debug.c_str()));
    std::vector<int64_t> writers;
    for (const char* tag : kTags) {
        const int64_t h =
            platform.startProcess(fixtureProgram(TRELLIS_LOCK_LOG_WRITER),
                                  {libraryUnderTest(), run.path(), tag, std::to_string(kLines)});
        ASSERT_GT(h, 0) << platform.lastFailure().text();
        writers.push_back(h);
    }
    platform.setEnv("TRELLIS_DEBUG_OUTPUT", nullptr);

    int refused = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    size_t ended = 0;
    std::vector<bool> done(writers.size(), false);
    while (ended < writers.size() && std::chrono::steady_clock::now() < deadline) {
        if (!opensForReading(log)) ++refused;
        for (size_t i = 0; i < writers.size(); ++i)
            if (!done[i] && platform.waitProcess(writers[i], 1)) {
                done[i] = true;
                ++ended;
            }
    }
    ASSERT_EQ(ended, writers.size()) << "the writers did not end";
    EXPECT_EQ(refused, 0) << "times the log could not be opened for reading";

    // The log: every line whole, each writer's numbered lines once and in
    // order, and its lock count lines.
    const std::regex logLine(
        R"(\[PC \d{4}-\d\d-\d\d / \d\d:\d\d:\d\d\]\[BP 20261213 121212\] (.*) - ID : ([PC]))");
    const std::regex numbered(R"(([PC])-(\d{4}) abcdefghijklmnopqrstuvwxyz)");
    const std::regex countLine(R"((Get|Set)OrderPwdLockCount: [ 0-9]{2})");
    std::map<std::string, int> next, counts;
    int torn = 0;
    std::string firstTorn;
    for (const std::string& line : linesOf(run.read("Errors/LockLog.dat"), "\r\n")) {
        std::smatch m, n;
        const bool whole = std::regex_match(line, m, logLine);
        const std::string message = whole ? m[1].str() : "";
        if (whole && std::regex_match(message, n, numbered) && n[1] == m[2]) {
            EXPECT_EQ(std::stoi(n[2]), next[n[1]]) << "out of order or twice: " << line;
            next[n[1]] = std::stoi(n[2]) + 1;
        } else if (whole && std::regex_match(message, countLine)) {
            ++counts[m[2]];
        } else {
            if (torn++ == 0) firstTorn = line;
        }
    }
    EXPECT_EQ(torn, 0) << "torn lines, the first: " << firstTorn;
    for (const char* tag : kTags) {
        EXPECT_EQ(next[tag], kLines) << tag << ": lines lost";
        EXPECT_EQ(counts[tag], 2 * (kLines / 100)) << tag << ": lock count lines lost";
    }

    // The debug output file: the lock count lines of both.
    int debugLines = 0, debugTorn = 0;
    for (const std::string& line : linesOf(run.read("debug.log"), "\n")) {
        if (std::regex_match(line, countLine))
            ++debugLines;
        else
            ++debugTorn;
    }
    EXPECT_EQ(debugTorn, 0);
    EXPECT_EQ(debugLines, 2 * 2 * (kLines / 100));
}

}  // namespace
}  // namespace trellis::test
