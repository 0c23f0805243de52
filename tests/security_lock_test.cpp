// The order-password lock count in the session block and the lock log
// lines, read back from the real log file under the run path.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "support/security_fixture.h"

namespace trellis::test {
namespace {

// Each test starts with an Errors folder under the install, because the lock log is written only
// into a folder that already exists. The helpers build a login record, build the expected log
// line, read the log back, and read the raw two-character count field.
class LockTest : public SecurityTest {
protected:
    LockTest() { install.makeDir("Errors"); }

    // With the default empty count the field arrives blank. The host date 20261201, time 093000
    // and id trader01 set here are the defaults that line() expects.
    LoginRecord record(const std::string& count = "") {
        LoginRecord r;
        r.setText(layout::kHostDate, "20261201")
            .setText(layout::kHostTime, "093000")
            .setText(layout::kHtsId, "trader01")
            .setText(layout::kOrderPwdLockCount, count);
        return r;
    }

    // A line is the PC clock, then the session's host date and time, the message, the id and CR
    // LF. For example, line("x") gives "[PC 2026-12-13 / 10:20:30][BP 20261201 093000] x - ID :
    // trader01\r\n".
    static std::string line(const std::string& message, const std::string& date = "20261201",
                            const std::string& time = "093000",
                            const std::string& id = "trader01") {
        return "[PC 2026-12-13 / 10:20:30][BP " + date + " " + time + "] " + message +
               " - ID : " + id + "\r\n";
    }

    // Reads the whole file, so any earlier content the log still holds shows up too.
    std::string log() { return install.read("Errors/LockLog.dat"); }

    // The count is kept as exactly two characters with no terminator, so two bytes are read rather
    // than a C string.
    std::string countField() {
        const uint8_t* f = module->session.field(layout::kOrderPwdLockCount);
        return std::string(reinterpret_cast<const char*>(f), 2);
    }
};

// An empty field reads as 0. The log and the debug output both show nothing after the colon rather
// than "0".
TEST_F(LockTest, EmptyCountFieldReadsAsZeroAndIsLogged) {
    login(record());
    EXPECT_EQ(security().GetOrderPwdLockCount(), 0);
    EXPECT_EQ(log(), line("GetOrderPwdLockCount: "));
    EXPECT_EQ(platform.debugLines, std::vector<std::string>{"GetOrderPwdLockCount: "});
}

// Set stores the number right-aligned in two characters and keeps only the first two characters of
// longer decimal text. So 100 becomes "10", 12345 becomes "12" and INT_MIN becomes "-2". Get reads
// that field back, which is why 100 returns 10.
TEST_F(LockTest, SetStoresTwoCharactersAndGetReadsThemBack) {
    struct Case {
        int32_t set;
        const char* field;
        int32_t get;
    } cases[] = {
        {3, " 3", 3},      {0, " 0", 0},        {99, "99", 99},
        {100, "10", 10},   {-5, "-5", -5},      {-10, "-1", -1},
        {12345, "12", 12}, {INT_MIN, "-2", -2}, {INT_MAX, "21", 21},
    };
    // One login serves every case, and each Set overwrites the same field.
    login(record());
    for (const auto& c : cases) {
        // Emptying the log per case leaves exactly this case's Set and Get lines to compare.
        install.write("Errors/LockLog.dat", "");
        security().SetOrderPwdLockCount(c.set);
        EXPECT_EQ(countField(), c.field) << c.set;
        EXPECT_EQ(security().GetOrderPwdLockCount(), c.get) << c.set;
        const std::string text = c.field;
        // Both lines show the stored field text, not the number passed to Set.
        EXPECT_EQ(log(),
                  line("SetOrderPwdLockCount: " + text) + line("GetOrderPwdLockCount: " + text))
            << c.set;
    }
}

// The two characters are read like atoi. A leading space is skipped and a trailing space ends the
// number, so "4 " gives 4. A non-digit start gives 0, as with "x1", and a sign alone gives 0.
TEST_F(LockTest, CountArrivingWithTheRecordIsReadLikeAtoi) {
    struct Case {
        const char* field;
        int32_t get;
    } cases[] = {{" 7", 7}, {"4 ", 4}, {"04", 4}, {"x1", 0}, {"-", 0}, {"+2", 2}};
    for (const auto& c : cases) {
        // Each login replaces the session block, so the previous case's count does not carry over.
        login(record(c.field));
        EXPECT_EQ(security().GetOrderPwdLockCount(), c.get) << c.field;
    }
}

// The log is appended to, never rewritten. Content already in the file survives, and each Set and
// each Get adds its own line.
TEST_F(LockTest, EveryReadAndChangeAppendsExactlyOneLine) {
    login(record());
    install.write("Errors/LockLog.dat", "earlier line\r\n");
    security().SetOrderPwdLockCount(1);
    security().GetOrderPwdLockCount();
    security().GetOrderPwdLockCount();
    security().SetOrderPwdLockCount(2);
    EXPECT_EQ(log(), "earlier line\r\n" + line("SetOrderPwdLockCount:  1") +
                         line("GetOrderPwdLockCount:  1") + line("GetOrderPwdLockCount:  1") +
                         line("SetOrderPwdLockCount:  2"));
}

// The maximum does not come from the session: it is 5 before any intake and still 5 when the
// record's count, 99, exceeds it.
TEST_F(LockTest, MaximumIsFiveWhateverTheSession) {
    EXPECT_EQ(security().GetMaxLockCount(), 5);
    login(record("99"));
    EXPECT_EQ(security().GetMaxLockCount(), 5);
}

// SaveLogFile copies at most the given length, stops at the first zero byte and keeps at most 1023
// bytes, as the 2000-byte case shows. A zero length still writes a line with an empty message,
// while a null message writes nothing at all.
TEST_F(LockTest, SaveLogFileTakesAtMostTheGivenLengthAndStopsAtZero) {
    login(record());
    const std::string korean =
        "\xBA\xF1\xB9\xD0\xB9\xF8\xC8\xA3 \xBF\xC0\xB7\xF9";  // CP949, kept as bytes
    const std::string longText(2000, 'L');
    struct Case {
        std::string message;
        uint32_t length;
        std::string written;
    } cases[] = {
        {"hello world", 5, "hello"},
        {"hello", 5, "hello"},
        {korean, static_cast<uint32_t>(korean.size()), korean},
        {std::string("ab\0cd", 5), 5, "ab"},
        {longText, 2000, std::string(1023, 'L')},
        {"x", 0, ""},
        // The file is written in text mode: every line feed goes out as CR LF.
        {"one\ntwo\r\n", 9, "one\r\ntwo\r\r\n"},
    };
    for (const auto& c : cases) {
        install.write("Errors/LockLog.dat", "");
        // The length is passed separately from the data, which lets the embedded-zero case reach
        // the writer.
        security().SaveLogFile(c.message.data(), c.length);
        EXPECT_EQ(log(), line(c.written)) << c.length;
    }
    install.write("Errors/LockLog.dat", "");
    security().SaveLogFile(nullptr, 10);
    EXPECT_EQ(log(), "");
}

// With USE_PC_TIME=1 in bin/User/CommData.ini, the host date comes from the PC clock (20261213).
// The host time still comes from the record (093000).
TEST_F(LockTest, HostDateFollowsThePcClockOptionOfTheHostProgram) {
    install.write("bin/User/CommData.ini", "[OPTION]\r\nUSE_PC_TIME=1\r\n");
    login(record());
    security().SaveLogFile("opt", 3);
    EXPECT_EQ(log(), line("opt", "20261213", "093000"));
}

// When local time cannot be read, the PC part turns to zeros, but the line is still written with
// the session's host fields.
TEST_F(LockTest, UnavailableLocalTimeStillLogsTheLine) {
    login(record());
    platform.now.tm_year = 0;  // the test platform's "no local time"
    security().SaveLogFile("t", 1);
    EXPECT_EQ(log(), "[PC 0000-00-00 / 00:00:00][BP 20261201 093000] t - ID : trader01\r\n");
}

// Here the host date has no source, so the BP part holds only a space before the time. Set and Get
// keep working and logging regardless.
TEST_F(LockTest, UnavailablePcDateLeavesTheDateEmptyAndTheCountWorking) {
    // The host date comes from the PC clock here, which cannot answer.
    install.write("bin/User/CommData.ini", "[OPTION]\r\nUSE_PC_TIME=1\r\n");
    login(record());
    platform.now.tm_year = 0;
    security().SetOrderPwdLockCount(4);
    EXPECT_EQ(security().GetOrderPwdLockCount(), 4);
    const std::string prefix = "[PC 0000-00-00 / 00:00:00][BP  093000] ";
    EXPECT_EQ(log(), prefix + "SetOrderPwdLockCount:  4 - ID : trader01\r\n" + prefix +
                         "GetOrderPwdLockCount:  4 - ID : trader01\r\n");

    // Before any intake both host fields come from the PC clock.
    auto fresh = std::make_unique<Module>(platform);
    // Pointing the fresh module at the same install makes its line land in the log checked below.
    fresh->session.SetRunPath(install.path().c_str());
    install.write("Errors/LockLog.dat", "");
    fresh->security.SaveLogFile("early", 5);
    EXPECT_EQ(log(), "[PC 0000-00-00 / 00:00:00][BP  ] early - ID : \r\n");
}

// Without an Errors folder the line is lost and the folder is not created. The count still works
// and both debug lines are still sent.
TEST_F(LockTest, MissingFolderLosesTheLineButTheCountStillWorks) {
    TempDir bare("trellis-bare");
    setRunPath(bare.path());
    login(record());
    security().SetOrderPwdLockCount(4);
    EXPECT_EQ(security().GetOrderPwdLockCount(), 4);
    EXPECT_FALSE(bare.exists("Errors"));
    // One debug line from the Set and one from the Get.
    EXPECT_EQ(platform.debugLines.size(), 2u);
}

TEST_F(LockTest, LogPathLongerThan259CharactersSkipsTheLine) {
    // "\Errors\LockLog.dat" adds 19 characters to the run path.
    const std::string base = install.path() + "/";
    // This makes run path plus 19 characters exactly 259. For example, a base of 40 characters
    // gives 200 extra and 40 + 200 + 19 = 259. The fits + 1 case reaches 260, and no line is
    // written.
    const size_t fits = 259 - 19 - base.size();
    for (size_t extra : {fits, fits + 1}) {
        const std::string rel(extra, 'd');
        // The Errors folder exists in both cases, so only the path length decides whether the file
        // appears.
        install.makeDir(rel + "/Errors");
        setRunPath(base + rel);
        login(record());
        security().SaveLogFile("deep", 4);
        EXPECT_EQ(install.exists(rel + "/Errors/LockLog.dat"), extra == fits) << extra;
    }
}

// Before intake, Set is ignored and Get returns 0 without writing a log line or a debug line.
TEST_F(LockTest, BeforeIntakeTheCountIsZeroAndNothingChanges) {
    security().SetOrderPwdLockCount(3);
    EXPECT_EQ(security().GetOrderPwdLockCount(), 0);
    EXPECT_FALSE(install.exists("Errors/LockLog.dat"));
    EXPECT_TRUE(platform.debugLines.empty());
    login(record());
    EXPECT_EQ(security().GetOrderPwdLockCount(), 0) << "the early set was not kept anywhere";
}

// Before intake a line is still written. Its host date and time come from the PC clock and its id
// is empty.
TEST_F(LockTest, BeforeIntakeALineUsesThePcDateAndTime) {
    security().SaveLogFile("early", 5);
    EXPECT_EQ(log(), line("early", "20261213", "102030", ""));
}

}  // namespace
}  // namespace trellis::test
