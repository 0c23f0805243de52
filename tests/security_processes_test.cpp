// The remote-control program check over the platform's process list, and the
// hand-over to the protection program, started for real from a run path
// with a space in it.
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/security_fixture.h"

namespace trellis::test {
namespace {

using Names = std::vector<std::string>;

class RemoteControlTest : public SecurityTest {};

TEST_F(RemoteControlTest, ListedProgramsAreFoundByTheirNameOrItsBeginning) {
    struct Case {
        Names processes;
        int32_t found;
    } cases[] = {
        {{"teamviewer.exe"}, 1},
        {{"TeamViewer.exe"}, 1},
        {{"init", "sshd", "WinVNC.exe"}, 1},
        {{"rvagent.exe"}, 1},
        {{"RVAGENT"}, 1},  // a beginning of a listed name
        {{"TEAMVIEWER.EXE.BAK"}, 0},
        {{"TeamViewer_Service.exe"}, 0},
        {{"vnc.exe", "agent.exe", "bash"}, 0},
        {{""}, 0},  // an empty name is skipped, not a beginning of everything
        {{}, 0},
        {{"\xC6\xC0\xBA\xE4.exe"}, 0},
    };
    for (const auto& c : cases) {
        platform.processes = c.processes;
        EXPECT_EQ(security().CheckRemoteControlProcess(), c.found)
            << (c.processes.empty() ? std::string("(none)") : c.processes.back());
    }
}

class DrmTest : public SecurityTest {
protected:
    DrmTest() { setRunPath(runDir.path()); }

    // Builds the module anew with a wait for the protection program of ms.
    void waitAtMost(uint32_t ms) {
        SecurityOptions options;
        options.drmWaitMs = ms;
        module = std::make_unique<Module>(platform, options);
        setRunPath(runDir.path());
    }

    // Puts a built stand-in program into the run path as the protection program.
    void installProgram(const char* built) {
        std::filesystem::copy_file(built, runDir.at("ZeradODE.exe"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A protection program that writes its argument count and then each
    // argument on a line of its own into args.txt beside itself.
    void installRecorder() { installProgram(TRELLIS_DRM_RECORDER); }

    // The recorded arguments; empty when the program did not run.
    Names recorded() {
        std::istringstream in(runDir.read("args.txt"));
        Names lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    TempDir runDir{"trellis run path"};
};

TEST_F(DrmTest, ProgramGetsOneArgumentWithDocumentTeamAndEmployee) {
    installRecorder();
    struct Case {
        const char* document;
        const char* team;
        const char* employee;
        std::string argument;
    } cases[] = {
        {"report.xls", "T001", "12345", "E?report.xls?T001?12345"},
        {"a b", "AB  ", "12345   ", "E?a b?AB?12345"},
        {"x", "T001", "12345678", "E?x?T001?123456"},  // the first 6 characters
        {"", "", "", "E???"},
    };
    for (const auto& c : cases) {
        runDir.write("args.txt", "");
        login(LoginRecord()
                  .setText(layout::kTeamCode, c.team)
                  .setText(layout::kEmployeeNum, c.employee));
        EXPECT_EQ(security().EncryptDRM(c.document), 0);
        EXPECT_EQ(recorded(), (Names{"1", c.argument})) << c.document;
    }
}

TEST_F(DrmTest, QuotesAndShellTextInTheDocumentStayInsideTheOneArgument) {
    installRecorder();
    login(LoginRecord().setText(layout::kTeamCode, "T001").setText(layout::kEmployeeNum, "777"));
    // Were the text handed to a shell, these would create files in the run path.
    const std::string document = "say \"hi\" 'there'; touch '" + runDir.at("pwned") +
                                 "' $(touch '" + runDir.at("pwned2") + "') && exit 3";
    EXPECT_EQ(security().EncryptDRM(document.c_str()), 0);
    EXPECT_EQ(recorded(), (Names{"1", "E?" + document + "?T001?777"}));
    EXPECT_FALSE(runDir.exists("pwned"));
    EXPECT_FALSE(runDir.exists("pwned2"));
}

TEST_F(DrmTest, BeforeIntakeTheTeamAndEmployeeAreEmpty) {
    installRecorder();
    EXPECT_EQ(security().EncryptDRM("early"), 0);
    EXPECT_EQ(recorded(), (Names{"1", "E?early??"}));
}

TEST_F(DrmTest, ProgramThatCannotStartReturnsAtOnce) {
    login(LoginRecord().setText(layout::kTeamCode, "T001"));
    auto timed = [&] {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(security().EncryptDRM("doc"), 0);
        return std::chrono::steady_clock::now() - start;
    };
    EXPECT_LT(timed(), std::chrono::seconds(5)) << "missing program";

#if defined(_WIN32)
    // Windows files have no execute permission: a damaged program file (the
    // beginning of a real one, cut short) is the one that cannot start.
    installRecorder();
    std::filesystem::resize_file(runDir.at("ZeradODE.exe"), 512);
    EXPECT_LT(timed(), std::chrono::seconds(5)) << "damaged program";
#else
    installRecorder();
    ::chmod(runDir.at("ZeradODE.exe").c_str(), 0644);  // not executable
    EXPECT_LT(timed(), std::chrono::seconds(5)) << "program without execute permission";
#endif
    EXPECT_FALSE(runDir.exists("args.txt"));
}

TEST_F(DrmTest, NothingStartsWithoutRunPathOrDocument) {
    installRecorder();
    login(LoginRecord());
    EXPECT_EQ(security().EncryptDRM(nullptr), 0);
    EXPECT_FALSE(runDir.exists("args.txt"));
    setRunPath("");
    EXPECT_EQ(security().EncryptDRM("doc"), 0);
    EXPECT_FALSE(runDir.exists("args.txt"));
}

#if defined(_WIN32)
// Whether the process of that id still exists: running, or ended but kept
// by a handle that is still open (the counterpart of a zombie); 0 when it is
// gone, 'R' while it runs, 'Z' once it has ended.
char processState(const std::string& pid) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE,
                             static_cast<DWORD>(std::stoul(pid)));
    if (h == nullptr) return 0;
    const char state = ::WaitForSingleObject(h, 0) == WAIT_OBJECT_0 ? 'Z' : 'R';
    ::CloseHandle(h);
    return state;
}
#else
// The state letter of a process in /proc ('Z' for a zombie), or 0 when the
// process is gone.
char processState(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat;
    std::getline(in, stat);
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}
#endif

TEST_F(DrmTest, ProgramStillRunningAfterTheWaitIsLeftRunningAndReapedLater) {
    installProgram(TRELLIS_DRM_SLEEPER);
    waitAtMost(50);
    login(LoginRecord());

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(security().EncryptDRM("slow"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    // Wait for the program to end on its own; it is then kept (a zombie)
    // until reaped.
    std::string pid;
    for (int i = 0; i < 500 && (pid.empty() || processState(pid) != 'Z'); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pid = runDir.read("pid");
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r')) pid.pop_back();
    }
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(processState(pid), 'Z');
#if defined(_WIN32)
    // Wine lets an ended process that nobody holds go only after a moment:
    // still there well after that, it is held by the library.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(processState(pid), 'Z');
#endif

    // The next hand-over reaps it.
    installRecorder();
    EXPECT_EQ(security().EncryptDRM("next"), 0);
#if defined(_WIN32)
    for (int i = 0; i < 250 && processState(pid) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
#endif
    EXPECT_EQ(processState(pid), 0);
}

}  // namespace
}  // namespace trellis::test
