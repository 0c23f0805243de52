// The clock, local time, environment, module path, debug output, library
// loading and processes of the platform of the build, against the real
// system.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/command_line.h"
#include "platform/native_platform.h"
#include "support/command_line_cases.h"
#include "support/temp_dir.h"
#include "support/test_thread.h"

namespace trellis {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// A fixture program or library of the test build. Under Wine the build's
// own paths are POSIX paths, so on Windows fixtures are found beside this
// test program, where the build puts them.
std::string fixture(const char* built) {
#ifdef _WIN32
    NativePlatform platform;
    const std::string self = platform.modulePath();
    return self.substr(0, self.find_last_of("\\/") + 1) + fs::path(built).filename().string();
#else
    return built;
#endif
}

// ---- clock -------------------------------------------------------------------

TEST(TickCount, CountsMillisecondsInThirtyTwoBits) {
    NativePlatform platform;
    uint32_t first = platform.tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    uint32_t elapsed = platform.tickCount() - first;  // 32-bit difference, wrap included
    // GetTickCount advances in steps of the system timer (about 16 ms).
    EXPECT_GE(elapsed, 40u);
    EXPECT_LT(elapsed, 5000u);
}

#ifndef _WIN32
// The Linux tick is CLOCK_BOOTTIME, shared by all processes like Windows's.
TEST(TickCount, IsTheBootTimeClock) {
    NativePlatform platform;

    // /proc/uptime counts the same boot-time clock in seconds.
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    ASSERT_TRUE(uptime >> seconds);
    uint32_t expect = static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000.0));
    int32_t diff = static_cast<int32_t>(platform.tickCount() - expect);
    EXPECT_LT(std::abs(diff), 1000) << "tick " << platform.tickCount() << " uptime ms " << expect;
}
#endif

TEST(LocalTime, IsTheCurrentLocalCalendarTime) {
    NativePlatform platform;
    std::tm tm{};
    std::time_t before = std::time(nullptr);
    ASSERT_TRUE(platform.localTime(tm));
    std::time_t after = std::time(nullptr);
    std::time_t back = std::mktime(&tm);
    EXPECT_GE(back, before);
    EXPECT_LE(back, after);
    // Day of the year and of the week agree with the date.
    std::tm copy = tm;
    copy.tm_isdst = -1;
    ASSERT_NE(std::mktime(&copy), static_cast<std::time_t>(-1));
    EXPECT_EQ(copy.tm_yday, tm.tm_yday);
    EXPECT_EQ(copy.tm_wday, tm.tm_wday);
}

class FixedClock : public NativePlatform {
public:
    bool ok = true;
    bool localTime(std::tm& out) override {
        out = std::tm{};
        out.tm_year = 2026 - 1900;
        out.tm_mon = 11;
        out.tm_mday = 13;
        out.tm_hour = 9;
        out.tm_min = 5;
        out.tm_sec = 7;
        return ok;
    }
};

TEST(FormatLocalTime, FormatsWithStrftimeGivesEmptyWhenTooLongAndNothingWithoutLocalTime) {
    FixedClock platform;
    struct Case {
        std::string format;
        std::string expect;
    };
    std::string year31, year32;
    for (int i = 0; i < 31; ++i) year31 += "%Y";
    year32 = year31 + "%Y";
    std::string yearsOut;
    for (int i = 0; i < 31; ++i) yearsOut += "2026";
    const Case cases[] = {
        {"%Y%m%d", "20261213"},
        {"%H:%M:%S", "09:05:07"},
        {"", ""},
        {std::string(127, 'x'), std::string(127, 'x')},  // 127 bytes and the NUL fit
        {std::string(128, 'x'), ""},
        {year31, yearsOut},  // 124 bytes
        {year32, ""},        // 128 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform.formatLocalTime(c.format.c_str()), c.expect) << c.format;
    EXPECT_EQ(platform.formatLocalTime(nullptr), "");
    platform.ok = false;
    EXPECT_EQ(platform.formatLocalTime("%Y"), std::nullopt);
}

// ---- environment and module path ---------------------------------------------

TEST(Environment, SetsReadsAndRemovesVariables) {
    NativePlatform platform;
    const char* name = "TRELLIS_PLATFORM_TEST_VAR";
    std::string value = "stale";
    ASSERT_TRUE(platform.setEnv(name, nullptr));
    EXPECT_FALSE(platform.getEnv(name, value));
    EXPECT_TRUE(platform.setEnv(name, "12AB\xB0\xA1"));
    EXPECT_TRUE(platform.getEnv(name, value));
    EXPECT_EQ(value, "12AB\xB0\xA1");
    EXPECT_TRUE(platform.setEnv(name, ""));
    EXPECT_TRUE(platform.getEnv(name, value));  // set, but empty
    EXPECT_EQ(value, "");
    EXPECT_TRUE(platform.setEnv(name, nullptr));
    EXPECT_FALSE(platform.getEnv(name, value));
    EXPECT_FALSE(platform.setEnv("A=B", "x"));
    EXPECT_FALSE(platform.setEnv(nullptr, "x"));
    EXPECT_FALSE(platform.getEnv(nullptr, value));
    // A value longer than a first guess at its size comes whole, in
    // single-byte and in double-byte characters.
    std::string korean;
    for (int i = 0; i < 1500; ++i) korean += "\xC7\xD1";
    for (const std::string& longValue : {std::string(5000, 'v'), korean}) {
        EXPECT_TRUE(platform.setEnv(name, longValue.c_str()));
        EXPECT_TRUE(platform.getEnv(name, value));
        EXPECT_EQ(value.size(), longValue.size());
        EXPECT_TRUE(value == longValue);
    }
    EXPECT_TRUE(platform.setEnv(name, nullptr));
}

#ifdef _WIN32
// A started program sees the variables as set, an empty one included.
TEST(Environment, StartedProgramsInheritTheVariables) {
    TempDir dir("trellis-env");
    NativePlatform platform;
    ASSERT_TRUE(platform.setEnv("TRELLIS_EMPTY_VAR", ""));
    ASSERT_TRUE(platform.setEnv("TRELLIS_SET_VAR", "12AB"));
    int64_t h = platform.startProcess(
        fixture(TRELLIS_PLATFORM_CHILD),
        {"env", dir.at("env.txt"), "TRELLIS_EMPTY_VAR", "TRELLIS_SET_VAR", "TRELLIS_MISSING_VAR"});
    ASSERT_GT(h, 0);
    ASSERT_TRUE(platform.waitProcess(h, 30000));
    EXPECT_EQ(dir.read("env.txt"), "<>\n<12AB>\n(missing)\n");
    platform.setEnv("TRELLIS_EMPTY_VAR", nullptr);
    platform.setEnv("TRELLIS_SET_VAR", nullptr);
}
#endif

TEST(ModulePath, IsTheRunningProgramsFile) {
    NativePlatform platform;
    std::string path = platform.modulePath();
    ASSERT_FALSE(path.empty());
#ifdef _WIN32
    // The full path of the program file, not of a library in the process:
    // the module that holds this very function.
    HMODULE self = nullptr;
    ASSERT_TRUE(::GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&fixture), &self));
    EXPECT_EQ(self, ::GetModuleHandleA(nullptr));
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_EQ(path.substr(path.find_last_of('\\') + 1), "platform_system_test.exe");
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
#else
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(fs::path(path).filename(), program_invocation_short_name);
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
#endif
}

// ---- debug output ----------------------------------------------------------------

// Sets TRELLIS_DEBUG_OUTPUT of the process for one test and puts the old
// value back.
class DebugTarget {
public:
    DebugTarget() { had_ = env_.getEnv(kName, old_); }
    ~DebugTarget() { env_.setEnv(kName, had_ ? old_.c_str() : nullptr); }
    void set(const char* value) { env_.setEnv(kName, value); }

private:
    static constexpr const char* kName = "TRELLIS_DEBUG_OUTPUT";
    NativePlatform env_;
    bool had_ = false;
    std::string old_;
};

TEST(DebugOutput, AppendsEachMessageAsOneLineToTheNamedFile) {
    TempDir dir("trellis-debug");
    DebugTarget target;
    NativePlatform platform;
    dir.write("debug.log", "earlier\n");
    target.set(dir.at("debug.log").c_str());
    platform.debugOutput("SecureErase::\xC6\xC4\xC0\xCF");  // CP949 bytes pass unchanged
    platform.debugOutput("second");
    platform.debugOutput("");
    EXPECT_EQ(dir.read("debug.log"), "earlier\nSecureErase::\xC6\xC4\xC0\xCF\nsecond\n\n");

    // A file that does not exist yet is created.
    target.set(dir.at("fresh.log").c_str());
    platform.debugOutput("one");
    EXPECT_EQ(dir.read("fresh.log"), "one\n");
}

TEST(DebugOutput, IsDiscardedUnlessATargetIsSet) {
    TempDir dir("trellis-debug");
    DebugTarget target;
    NativePlatform platform;
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        target.set(value);
        ::testing::internal::CaptureStderr();
        platform.debugOutput("hidden");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DebugOutput, StderrTargetWritesLinesToStandardError) {
    DebugTarget target;
    NativePlatform platform;
    target.set("stderr");
    ::testing::internal::CaptureStderr();
    platform.debugOutput("first \xB0\xA1");
    platform.debugOutput("second");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "first \xB0\xA1\nsecond\n");
}

// A test platform that answers getEnv from its own table does not change
// where debug output goes: the process's environment decides.
TEST(DebugOutput, FollowsTheProcessEnvironmentNotAnOverride) {
    struct OwnEnv : NativePlatform {
        bool getEnv(const char*, std::string& value) override {
            value = "stderr";
            return true;
        }
    } platform;
    DebugTarget target;
    target.set(nullptr);
    ::testing::internal::CaptureStderr();
    platform.debugOutput("hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// ---- failures ------------------------------------------------------------------

TEST(PlatformFailure, TextNamesTheCallAndItsCode) {
    struct Case {
        PlatformFailure failure;
        std::string text;
    };
    const Case cases[] = {
        {PlatformFailure{}, ""},
        {PlatformFailure::ofErrno("open", EACCES),
         "open failed: errno " + std::to_string(EACCES) + " (" + std::strerror(EACCES) + ")"},
        {PlatformFailure::ofWindows("CreateFileA", 32), "CreateFileA failed: error 32"},
        {PlatformFailure::ofWindows("MoveFileExA", 0xC0000005u),
         "MoveFileExA failed: error 3221225477"},
        {PlatformFailure::because("openExclusive", "read-only file"),
         "openExclusive failed: read-only file"},
        {PlatformFailure::because("dlopen", std::string(300, 'x').c_str()),
         "dlopen failed: " +
             std::string(sizeof(PlatformFailure{}.detail) - 1, 'x')},  // cut, never overrun
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failure.text(), c.text);
        EXPECT_EQ(static_cast<bool>(c.failure), !c.text.empty()) << c.text;
    }
}

TEST(PlatformFailure, BelongsToTheThreadAndThePlatformThatRecordedIt) {
    NativePlatform platform, other;
    EXPECT_FALSE(platform.lastFailure());
    platform.recordFailure(PlatformFailure::ofErrno("open", ENOENT));
    EXPECT_EQ(platform.lastFailure().call, std::string("open"));
    EXPECT_FALSE(other.lastFailure());

    bool seenElsewhere = true;
    test::TestThread([&] { seenElsewhere = static_cast<bool>(platform.lastFailure()); }).join();
    EXPECT_FALSE(seenElsewhere);

    // A call that succeeds leaves the reason of the one that failed.
    platform.setEnv("TRELLIS_FAILURE_TEST", "1");
    EXPECT_EQ(platform.lastFailure().call, std::string("open"));
    platform.setEnv("TRELLIS_FAILURE_TEST", nullptr);

    platform.clearFailure();
    EXPECT_FALSE(platform.lastFailure());
}

// Each failing call keeps the system call that failed and the system's code.
TEST(PlatformFailure, FailedCallsOfTheBackendKeepTheSystemReason) {
    TempDir dir("trellis-failures");
    NativePlatform platform;
    const std::string missing = dir.at("missing.dat");
    const std::string inMissingFolder = dir.at("nofolder") + "\\x.log";
    std::string bytes;
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when the call failed
        std::string reason;          // what lastFailure().text() begins with
    };
#if defined(_WIN32)
    const std::vector<Case> cases = {
        {"delete", [&] { return !platform.deleteFile(missing.c_str()); },
         "DeleteFileA failed: error 2"},
        {"read", [&] { return !platform.readFile(missing.c_str(), bytes); },
         "GetFileAttributesA failed: error 2"},
        {"append", [&] { return !platform.appendToFile(inMissingFolder.c_str(), "x"); },
         "CreateFileA failed: error 3"},
        {"load", [&] { return platform.loadLibrary(missing.c_str()) == nullptr; },
         "LoadLibraryA failed: error 126"},
        {"start", [&] { return platform.startProcess(missing, {}) == 0; },
         "CreateProcessA failed: error 2"},
    };
#else
    const std::string enoent =
        "errno " + std::to_string(ENOENT) + " (" + std::strerror(ENOENT) + ")";
    const std::vector<Case> cases = {
        {"delete", [&] { return !platform.deleteFile(missing.c_str()); },
         "unlink failed: " + enoent},
        {"read", [&] { return !platform.readFile(missing.c_str(), bytes); },
         "open failed: " + enoent},
        {"append", [&] { return !platform.appendToFile(inMissingFolder.c_str(), "x"); },
         "open failed: " + enoent},
        {"load", [&] { return platform.loadLibrary(missing.c_str()) == nullptr; },
         "dlopen failed: " + mapPath(missing)},
        {"start", [&] { return platform.startProcess(missing, {}) == 0; },
         "posix_spawn failed: " + enoent},
    };
#endif
    for (const Case& c : cases) {
        platform.clearFailure();
        ASSERT_TRUE(c.call()) << c.what;
        const std::string text = platform.lastFailure().text();
        EXPECT_EQ(text.substr(0, c.reason.size()), c.reason) << c.what << ": " << text;
    }
}

// A debug line about a failure is written before its reason is read: the
// writing, even when it fails itself, leaves the reason in place.
TEST(PlatformFailure, DebugOutputLeavesTheReasonAsItWas) {
    TempDir dir("trellis-failures");
    DebugTarget target;
    NativePlatform platform;
    dir.makeDir("folder");
    for (const std::string& where : {dir.at("debug.log"), dir.at("folder")}) {
        target.set(where.c_str());
        platform.recordFailure(PlatformFailure::ofWindows("CreateFileA", 32));
        platform.debugOutput("message");
        EXPECT_EQ(platform.lastFailure().text(), "CreateFileA failed: error 32") << where;
    }
    EXPECT_EQ(dir.read("debug.log"), "message\n");
}

// ---- libraries -----------------------------------------------------------------

using AnswerFn = int (*)(int);

#ifndef _WIN32
// The ".so" fallback of ".dll" names belongs to the Linux backend.
TEST(LoadLibrary, LoadsADllNameFromItsSharedObject) {
    TempDir dir("trellis-lib");
    NativePlatform platform;
    struct Case {
        std::vector<std::string> onDisk;  // names of copies of the test library
        std::string garbage;              // a file that is not a library ("" for none)
        std::string load;                 // Windows-style name under the case folder
        bool loads;
    };
    const Case cases[] = {
        {{"Ledger.so"}, "", "\\Ledger.DLL", true},
        {{"ledger.so"}, "", "\\LEDGER.dll", true},  // file name matched ignoring case
        {{"Ledger.so"}, "", "\\Ledger.Dll", true},
        {{"Ledger.dll"}, "", "\\Ledger.dll", true},  // a real file of that name
        {{"Ledger.so"}, "", "\\Ledger.exe", false},  // only ".dll" falls back
        {{"Other.so"}, "", "\\Ledger.dll", false},
        {{"Ledger.so"}, "Ledger.dll", "\\Ledger.dll", false},  // the ".dll" exists: no fallback
        {{}, "", "\\Ledger.dll", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string sub = "case" + std::to_string(n++);
        dir.makeDir(sub);
        for (const auto& name : c.onDisk)
            fs::copy_file(fixture(TRELLIS_PLATFORM_TESTLIB), dir.at(sub + "/" + name));
        if (!c.garbage.empty()) dir.write(sub + "/" + c.garbage, "not a library");
        std::string path = dir.path() + "\\" + sub + c.load;
        void* lib = platform.loadLibrary(path.c_str());
        EXPECT_EQ(lib != nullptr, c.loads) << path;
        if (lib == nullptr) continue;
        auto answer =
            reinterpret_cast<AnswerFn>(platform.libraryFunction(lib, "trellis_testlib_answer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(20), 41);
        EXPECT_EQ(platform.libraryFunction(lib, "NoSuchFunction"), nullptr);
        platform.freeLibrary(lib);
    }
    EXPECT_EQ(platform.loadLibrary(nullptr), nullptr);
    EXPECT_EQ(platform.libraryFunction(nullptr, "trellis_testlib_answer"), nullptr);
    platform.freeLibrary(nullptr);
}
#else
TEST(LoadLibrary, LoadsADllAndFindsItsFunctions) {
    TempDir dir("trellis-lib");
    NativePlatform platform;
    struct Case {
        std::string onDisk;   // name of a copy of the test library ("" for none)
        std::string garbage;  // a file that is not a library ("" for none)
        std::string load;     // name under the case folder
        bool loads;
    };
    const Case cases[] = {
        {"Ledger.dll", "", "\\Ledger.dll", true},
        {"ledger.dll", "", "\\LEDGER.DLL", true},  // file names ignore case
        {"Ledger.dll", "", "/Ledger.dll", true},
        {"Other.dll", "", "\\Ledger.dll", false},
        {"", "Ledger.dll", "\\Ledger.dll", false},  // not a library: no message box either
        {"", "", "\\Ledger.dll", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string sub = "case" + std::to_string(n++);
        dir.makeDir(sub);
        if (!c.onDisk.empty())
            fs::copy_file(fixture(TRELLIS_PLATFORM_TESTLIB), dir.at(sub + "/" + c.onDisk));
        if (!c.garbage.empty()) dir.write(sub + "/" + c.garbage, "not a library");
        std::string path = dir.path() + "\\" + sub + c.load;
        void* lib = platform.loadLibrary(path.c_str());
        EXPECT_EQ(lib != nullptr, c.loads) << path;
        if (lib == nullptr) continue;
        auto answer =
            reinterpret_cast<AnswerFn>(platform.libraryFunction(lib, "trellis_testlib_answer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(20), 41);
        EXPECT_EQ(platform.libraryFunction(lib, "NoSuchFunction"), nullptr);
        platform.freeLibrary(lib);
        // Freed: the file is no longer in use and can go.
        EXPECT_TRUE(::DeleteFileA(path.c_str())) << path;
    }
    EXPECT_EQ(platform.loadLibrary(nullptr), nullptr);
    EXPECT_EQ(platform.libraryFunction(nullptr, "trellis_testlib_answer"), nullptr);
    platform.freeLibrary(nullptr);
}
#endif

// ---- processes -------------------------------------------------------------------

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

#ifndef _WIN32
// /proc, fork, zombies, file descriptors, signals and shell scripts: the
// Linux process tests. The Windows ones follow below.
// The state letter of /proc/<pid>/stat, or 0 when the process is gone.
char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

bool waitForState(pid_t pid, char state) {
    for (int i = 0; i < 1000; ++i) {
        if (processState(pid) == state) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool reaped(pid_t pid) {
    int status = 0;
    errno = 0;
    return ::waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST(ProcessNames, ListsRunningProgramsByFileName) {
    NativePlatform platform;
    // A zombie has no command line: its name comes from the kernel's comm.
    pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0) {
        ::prctl(PR_SET_NAME, "trellis-zombie", 0, 0, 0);
        ::_exit(0);
    }
    ASSERT_TRUE(waitForState(zombie, 'Z'));
    auto names = platform.processNames();
    int status = 0;
    ::waitpid(zombie, &status, 0);

    // Started by its full path: listed by its file name alone.
    EXPECT_TRUE(contains(names, program_invocation_short_name)) << program_invocation_short_name;
    EXPECT_TRUE(contains(names, "trellis-zombie"));
    EXPECT_FALSE(contains(names, ""));
}

class ProcessTest : public ::testing::Test {
protected:
    NativePlatform platform;
    TempDir dir{"trellis-proc"};

    std::string script(const std::string& rel, const std::string& body) {
        dir.write(rel, "#!/bin/sh\n" + body);
        ::chmod(dir.at(rel).c_str(), 0755);
        return dir.at(rel);
    }
};

TEST_F(ProcessTest, PassesEachArgumentUnchangedWithoutAShell) {
    script("Run Dir/Echo Args.sh",
           "out=\"$1\"\nshift\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done > \"$out\"\n");
    const std::vector<std::string> args = {
        "plain",           "with space", "\"quoted\"",      "it's", "", "a\\b", "*", "$HOME",
        "semi;colon|pipe", "two\nlines", "\xC7\xD1\xB1\xDB"};
    std::vector<std::string> argv = {dir.at("out.txt")};
    argv.insert(argv.end(), args.begin(), args.end());
    // Reached through a Windows-style path with other letter case.
    int64_t h = platform.startProcess(dir.path() + "\\run dir\\ECHO ARGS.SH", argv);
    ASSERT_GT(h, 0);
    EXPECT_TRUE(platform.waitProcess(h, 10000));
    EXPECT_TRUE(reaped(static_cast<pid_t>(h)));
    std::string expect;
    for (const auto& a : args) expect += "<" + a + ">\n";
    EXPECT_EQ(dir.read("out.txt"), expect);
}

TEST_F(ProcessTest, StartFailsForWhatCannotRun) {
    dir.write("plain.txt", "not a program");
    ::chmod(dir.at("plain.txt").c_str(), 0644);
    dir.makeDir("folder");
    for (const std::string& program :
         {dir.at("missing.exe"), dir.at("plain.txt"), dir.at("folder"), std::string()})
        EXPECT_EQ(platform.startProcess(program, {"x"}), 0) << program;
}

TEST_F(ProcessTest, StartsWithNoInheritedFilesAndNoBlockedSignals) {
    // A descriptor without close-on-exec and a blocked, ignored signal.
    int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    ASSERT_EQ(::dup2(leaked, 57), 57);
    sigset_t usr1, old;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, &usr1, &old), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &previous), 0);

    // The programs write to the standard output they inherit, captured here.
    ::testing::internal::CaptureStdout();
    int64_t ls = platform.startProcess("/bin/ls", {"/proc/self/fd"});
    bool lsEnded = ls > 0 && platform.waitProcess(ls, 10000);
    std::string fds = ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    int64_t cat = platform.startProcess("/bin/cat", {"/proc/self/status"});
    bool catEnded = cat > 0 && platform.waitProcess(cat, 10000);
    std::string status = ::testing::internal::GetCapturedStdout();

    ::sigaction(SIGUSR1, &previous, nullptr);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    ::close(57);
    ::close(leaked);
    ASSERT_TRUE(lsEnded);
    ASSERT_TRUE(catEnded);

    EXPECT_NE(fds.find("\n2\n"), std::string::npos) << fds;  // standard streams stay
    EXPECT_EQ(fds.find("\n57\n"), std::string::npos) << fds;
    EXPECT_NE(status.find("SigBlk:\t0000000000000000"), std::string::npos) << status;
    size_t ign = status.find("SigIgn:\t");
    ASSERT_NE(ign, std::string::npos);
    unsigned long long ignored = std::strtoull(status.c_str() + ign + 8, nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGUSR1 - 1)), 0u) << status;
}

TEST_F(ProcessTest, WaitTimesOutAndTheProcessIsReapedLater) {
    int64_t h = platform.startProcess("/bin/sleep", {"0.3"});
    ASSERT_GT(h, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform.waitProcess(h, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    pid_t pid = static_cast<pid_t>(h);
    ASSERT_TRUE(waitForState(pid, 'Z'));  // ended, not yet reaped
    platform.reapProcesses();
    EXPECT_EQ(processState(pid), 0);
    EXPECT_TRUE(reaped(pid));
    EXPECT_FALSE(platform.waitProcess(h, 0));  // no longer tracked
    EXPECT_FALSE(platform.waitProcess(0, 0));
}

TEST_F(ProcessTest, EndedProcessesAreReapedByTheNextStartAndAtTheEnd) {
    int64_t first = platform.startProcess("/bin/true", {});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitForState(static_cast<pid_t>(first), 'Z'));
    int64_t second = platform.startProcess("/bin/true", {});
    ASSERT_GT(second, 0);
    EXPECT_TRUE(reaped(static_cast<pid_t>(first)));

    int64_t last = 0;
    {
        NativePlatform own;
        last = own.startProcess("/bin/true", {});
        ASSERT_GT(last, 0);
        ASSERT_TRUE(waitForState(static_cast<pid_t>(last), 'Z'));
    }
    EXPECT_TRUE(reaped(static_cast<pid_t>(last)));
    EXPECT_TRUE(platform.waitProcess(second, 10000));
}

#else
// ---- processes on Windows ------------------------------------------------------
//
// The stand-in programs are copies of a small program of the test build
// (fixtures/platform_child.c): "echo FILE ARGS..." writes its command line
// and the arguments its C runtime split off, "sleep MS" sleeps, and no
// argument ends at once.

// The handles of this process that refer to process pid, found by trying
// the handle values (GetProcessHandleCount is a stub in Wine): a tracked
// child has one, a reaped one none.
int handlesTo(int64_t pid) {
    int count = 0;
    for (uintptr_t v = 4; v < 16384; v += 4)
        if (::GetProcessId(reinterpret_cast<HANDLE>(v)) == static_cast<DWORD>(pid)) ++count;
    return count;
}

// Waits until the process has ended, through a handle of the test's own.
bool waitEnded(int64_t pid) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return false;
    const bool ended = ::WaitForSingleObject(h, 30000) == WAIT_OBJECT_0;
    ::CloseHandle(h);
    return ended;
}

class ProcessTest : public ::testing::Test {
protected:
    NativePlatform platform;
    TempDir dir{"trellis-proc"};

    // A copy of the stand-in program under rel.
    std::string program(const std::string& rel) {
        if (rel.find('/') != std::string::npos) dir.makeDir(rel.substr(0, rel.rfind('/')));
        fs::copy_file(fixture(TRELLIS_PLATFORM_CHILD), dir.at(rel));
        std::string p = dir.at(rel);
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
    }

    // Runs the echo program at path with args; the lines it wrote.
    std::string echo(const std::string& path, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"echo", dir.at("out.txt")};
        argv.insert(argv.end(), args.begin(), args.end());
        int64_t h = platform.startProcess(path, argv);
        EXPECT_GT(h, 0) << path;
        if (h <= 0) return std::string();
        EXPECT_TRUE(platform.waitProcess(h, 30000));
        return dir.read("out.txt");
    }
};

TEST_F(ProcessTest, ProcessNamesListsAStartedProgramByItsFileName) {
    const std::string path = program("Run Dir/Stand In.exe");
    int64_t h = platform.startProcess(path, {"sleep", "5000"});
    ASSERT_GT(h, 0);
    auto names = platform.processNames();
    EXPECT_TRUE(contains(names, "Stand In.exe"));
    EXPECT_TRUE(contains(names, "platform_system_test.exe"));
    EXPECT_FALSE(contains(names, ""));
    HANDLE stop = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(h));
    ASSERT_NE(stop, nullptr);
    ::TerminateProcess(stop, 0);
    ::CloseHandle(stop);
    EXPECT_TRUE(platform.waitProcess(h, 30000));
}

TEST_F(ProcessTest, PassesEachArgumentUnchangedThroughTheCommandLine) {
    // The run path has a blank: the program name is quoted, and being the
    // application name too, "C:\...\Run" is never started instead.
    const std::string path = program("Run Dir/Echo Args.exe");
    dir.write("Run.exe", "not a program");
    const std::vector<std::string> args = {"plain",
                                           "with space",
                                           "\"quoted\"",
                                           "it's",
                                           "",
                                           "a\\b",
                                           "*",
                                           "%PATH%",
                                           "semi;colon|pipe",
                                           "trail\\",
                                           "trail space\\",
                                           "\\\"",
                                           "tab\there",
                                           "two\nlines",
                                           "\xC7\xD1\xB1\xDB \xB1\xDB"};
    std::vector<std::string> argv = {"echo", dir.at("out.txt")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string expect = commandLine(path, argv) + "\n";
    for (const auto& a : args) expect += "<" + a + ">\n";
    EXPECT_EQ(echo(path, args), expect);
}

TEST_F(ProcessTest, StartFailsForWhatCannotRun) {
    dir.write("plain.txt", "not a program");
    dir.makeDir("folder");
    for (const std::string& program :
         {dir.at("missing.exe"), dir.at("plain.txt"), dir.at("folder"), std::string()})
        EXPECT_EQ(platform.startProcess(program, {"x"}), 0) << program;
}

TEST_F(ProcessTest, WaitTimesOutAndTheProcessIsReapedLater) {
    int64_t h = platform.startProcess(program("sleeper.exe"), {"sleep", "300"});
    ASSERT_GT(h, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform.waitProcess(h, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));

    ASSERT_TRUE(waitEnded(h));
    EXPECT_EQ(handlesTo(h), 1) << "ended, not yet reaped";
    platform.reapProcesses();
    EXPECT_EQ(handlesTo(h), 0) << "the ended process's handle must be closed";
    EXPECT_FALSE(platform.waitProcess(h, 0));  // no longer tracked
    EXPECT_FALSE(platform.waitProcess(0, 0));
}

TEST_F(ProcessTest, EndedProcessesAreReapedByTheNextStartAndAtTheEnd) {
    // Each started process costs one handle while it is tracked, and none
    // once reaped: by the next start, by a wait, or when the platform goes.
    const std::string quick = program("quick.exe");
    int64_t first = platform.startProcess(quick, {});
    ASSERT_GT(first, 0);
    EXPECT_EQ(handlesTo(first), 1);
    ASSERT_TRUE(waitEnded(first));
    int64_t second = platform.startProcess(quick, {});
    ASSERT_GT(second, 0);
    EXPECT_EQ(handlesTo(first), 0) << "the first process was not reaped";
    EXPECT_FALSE(platform.waitProcess(first, 0));

    int64_t last = 0;
    {
        NativePlatform own;
        last = own.startProcess(quick, {});
        ASSERT_GT(last, 0);
        ASSERT_TRUE(waitEnded(last));
        EXPECT_EQ(handlesTo(last), 1);
    }
    EXPECT_EQ(handlesTo(last), 0);
    EXPECT_TRUE(platform.waitProcess(second, 30000));
    EXPECT_EQ(handlesTo(second), 0);
}

// Command lines: each built line must split, by CommandLineToArgvW and by the
// C runtime of a started program, into exactly the parts it was made of; a
// plain line stays byte for byte.
std::vector<std::string> splitWithShell(const std::string& line) {
    std::vector<std::string> parts;
    int wideLength = ::MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, &wide[0], wideLength);
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(wide.c_str(), &count);
    if (argv == nullptr) return parts;
    for (int i = 0; i < count; ++i) {
        int n = ::WideCharToMultiByte(CP_ACP, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string part(static_cast<size_t>(n), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, argv[i], -1, &part[0], n, nullptr, nullptr);
        part.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
        parts.push_back(part);
    }
    ::LocalFree(argv);
    return parts;
}

TEST_F(ProcessTest, CommandLinesQuoteOnlyWhatMustBeQuotedAndSplitBackIntoTheirParts) {
    const std::string echoPath = program("Run Dir/Echo Args.exe");
    for (const auto& c : test::commandLineCases()) {
        const std::string line = commandLine(c.program, c.args);
        EXPECT_EQ(line, c.line);
        std::vector<std::string> expect = {c.program};
        expect.insert(expect.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(splitWithShell(line), expect) << line;

        // What a started program's C runtime makes of the same arguments.
        std::string lines;
        for (const auto& a : c.args) lines += "<" + a + ">\n";
        std::vector<std::string> argv = {"echo", dir.at("out.txt")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(echo(echoPath, c.args), commandLine(echoPath, argv) + "\n" + lines) << line;
    }
}
#endif

}  // namespace
}  // namespace trellis
