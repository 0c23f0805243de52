// The Linux platform's clock, local time, debug output, library loading and
// processes, against the real system.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux_platform.h"
#include "support/temp_dir.h"

namespace trellis {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// ---- clock -------------------------------------------------------------------

TEST(TickCount, CountsBootTimeMillisecondsInThirtyTwoBits) {
    LinuxPlatform platform;
    uint32_t first = platform.tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    uint32_t elapsed = platform.tickCount() - first;  // 32-bit difference, wrap included
    EXPECT_GE(elapsed, 60u);
    EXPECT_LT(elapsed, 5000u);

    // /proc/uptime counts the same boot-time clock in seconds.
    std::ifstream uptime("/proc/uptime");
    double seconds = 0;
    ASSERT_TRUE(uptime >> seconds);
    uint32_t expect = static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000.0));
    int32_t diff = static_cast<int32_t>(platform.tickCount() - expect);
    EXPECT_LT(std::abs(diff), 1000) << "tick " << platform.tickCount() << " uptime ms " << expect;
}

TEST(LocalTime, IsTheCurrentLocalCalendarTime) {
    LinuxPlatform platform;
    std::tm tm{};
    std::time_t before = std::time(nullptr);
    ASSERT_TRUE(platform.localTime(tm));
    std::time_t after = std::time(nullptr);
    std::time_t back = std::mktime(&tm);
    EXPECT_GE(back, before);
    EXPECT_LE(back, after);
}

class FixedClock : public LinuxPlatform {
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

TEST(FormatLocalTime, FormatsWithStrftimeAndGivesEmptyWhenTooLong) {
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
    for (const auto& c : cases) EXPECT_EQ(platform.formatLocalTime(c.format.c_str()), c.expect) << c.format;
    EXPECT_EQ(platform.formatLocalTime(nullptr), "");
    platform.ok = false;
    EXPECT_THROW(platform.formatLocalTime("%Y"), std::invalid_argument);
}

// ---- environment and module path ---------------------------------------------

TEST(Environment, SetsReadsAndRemovesVariables) {
    LinuxPlatform platform;
    const char* name = "TRELLIS_PLATFORM_TEST_VAR";
    std::string value = "stale";
    ::unsetenv(name);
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
}

TEST(ModulePath, IsTheRunningProgramsFile) {
    LinuxPlatform platform;
    std::string path = platform.modulePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(fs::path(path).filename(), program_invocation_short_name);
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

// ---- debug output ----------------------------------------------------------------

// Sets TRELLIS_DEBUG_OUTPUT for one test and puts the old value back.
class DebugTarget {
public:
    DebugTarget() {
        const char* old = std::getenv(kName);
        had_ = old != nullptr;
        if (had_) old_ = old;
    }
    ~DebugTarget() {
        if (had_) ::setenv(kName, old_.c_str(), 1);
        else ::unsetenv(kName);
    }
    void set(const char* value) {
        if (value == nullptr) ::unsetenv(kName);
        else ::setenv(kName, value, 1);
    }

private:
    static constexpr const char* kName = "TRELLIS_DEBUG_OUTPUT";
    bool had_ = false;
    std::string old_;
};

TEST(DebugOutput, AppendsEachMessageAsOneLineToTheNamedFile) {
    TempDir dir("trellis-debug");
    DebugTarget target;
    LinuxPlatform platform;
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
    LinuxPlatform platform;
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
    LinuxPlatform platform;
    target.set("stderr");
    ::testing::internal::CaptureStderr();
    platform.debugOutput("first \xB0\xA1");
    platform.debugOutput("second");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "first \xB0\xA1\nsecond\n");
}

// ---- libraries -----------------------------------------------------------------

using AnswerFn = int (*)(int);

TEST(LoadLibrary, LoadsADllNameFromItsSharedObject) {
    TempDir dir("trellis-lib");
    LinuxPlatform platform;
    struct Case {
        std::vector<std::string> onDisk;  // names of copies of the test library
        std::string garbage;              // a file that is not a library ("" for none)
        std::string load;                 // Windows-style name under the case folder
        bool loads;
    };
    const Case cases[] = {
        {{"Ledger.so"}, "", "\\Ledger.DLL", true},
        {{"ledger.so"}, "", "\\LEDGER.dll", true},     // file name matched ignoring case
        {{"Ledger.so"}, "", "\\Ledger.Dll", true},
        {{"Ledger.dll"}, "", "\\Ledger.dll", true},    // a real file of that name
        {{"Ledger.so"}, "", "\\Ledger.exe", false},    // only ".dll" falls back
        {{"Other.so"}, "", "\\Ledger.dll", false},
        {{"Ledger.so"}, "Ledger.dll", "\\Ledger.dll", false},  // the ".dll" exists: no fallback
        {{}, "", "\\Ledger.dll", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string sub = "case" + std::to_string(n++);
        dir.makeDir(sub);
        for (const auto& name : c.onDisk) fs::copy_file(TRELLIS_PLATFORM_TESTLIB, dir.at(sub + "/" + name));
        if (!c.garbage.empty()) dir.write(sub + "/" + c.garbage, "not a library");
        std::string path = dir.path() + "\\" + sub + c.load;
        void* lib = platform.loadLibrary(path.c_str());
        EXPECT_EQ(lib != nullptr, c.loads) << path;
        if (lib == nullptr) continue;
        auto answer = reinterpret_cast<AnswerFn>(platform.libraryFunction(lib, "trellis_testlib_answer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(20), 41);
        EXPECT_EQ(platform.libraryFunction(lib, "NoSuchFunction"), nullptr);
        platform.freeLibrary(lib);
    }
    EXPECT_EQ(platform.loadLibrary(nullptr), nullptr);
    EXPECT_EQ(platform.libraryFunction(nullptr, "trellis_testlib_answer"), nullptr);
    platform.freeLibrary(nullptr);
}

// ---- processes -------------------------------------------------------------------

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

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
    LinuxPlatform platform;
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
    LinuxPlatform platform;
    TempDir dir{"trellis-proc"};

    std::string script(const std::string& rel, const std::string& body) {
        dir.write(rel, "#!/bin/sh\n" + body);
        ::chmod(dir.at(rel).c_str(), 0755);
        return dir.at(rel);
    }
};

TEST_F(ProcessTest, PassesEachArgumentUnchangedWithoutAShell) {
    script("Run Dir/Echo Args.sh", "out=\"$1\"\nshift\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done > \"$out\"\n");
    const std::vector<std::string> args = {
        "plain", "with space", "\"quoted\"", "it's", "", "a\\b", "*", "$HOME", "semi;colon|pipe",
        "two\nlines", "\xC7\xD1\xB1\xDB"};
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
    struct sigaction ignore{}, previous{};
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
        LinuxPlatform own;
        last = own.startProcess("/bin/true", {});
        ASSERT_GT(last, 0);
        ASSERT_TRUE(waitForState(static_cast<pid_t>(last), 'Z'));
    }
    EXPECT_TRUE(reaped(static_cast<pid_t>(last)));
    EXPECT_TRUE(platform.waitProcess(second, 10000));
}

}  // namespace
}  // namespace trellis
