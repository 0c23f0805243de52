// The host clock: stored date and time, the current host time from the
// clock base and the tick counter, the "USE_PC_TIME" option read from
// User/CommData.ini beside the host program, and the last login fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/linkdata_items.h"
#include "support/module_fixture.h"
#include "support/session_buffers.h"

namespace trellis::test {
namespace {

namespace L = layout;

class ClockTest : public ModuleTest {
protected:
    Session& session() { return module->session; }
    void login(const std::string& date, const std::string& time) {
        LoginRecord r;
        r.setText(L::kHostDate, date).setText(L::kHostTime, time);
        ASSERT_EQ(module->intake.SetSharedMemDataV2(r.data()), 1);
    }
    std::string currentHostTime() {
        TrellisLinkDataItem item{};
        std::memset(item.value, 'Q', sizeof item.value);
        EXPECT_EQ(session().CurrentHostTime(&item), 1);
        EXPECT_EQ(item.value[6], '\0');
        return std::string(item.value, 6);
    }
    void usePcTime(const char* value) {
        install.write("bin/User/CommData.ini",
                      std::string("[OPTION]\r\nUSE_PC_TIME=") + value + "\r\n");
    }
    std::string hostDate(uint32_t size = 9) {
        std::vector<char> out(size, 0);
        int32_t n = session().GetHostDate(out.data(), size);
        return std::string(out.data(), static_cast<size_t>(n));
    }
};

TEST_F(ClockTest, CurrentHostTimeIsLoginTimePlusElapsedTicks) {
    struct Case {
        const char* loginTime;
        uint32_t startTick;
        int32_t elapsedMs;  // negative: the tick counter is behind the baseline
        const char* expect;
    };
    const Case cases[] = {
        {"093000", 1000000, 75000, "093115"},
        {"093000", 1000000, 999, "093000"},           // fractions of a second are dropped
        {"235959", 1000000, 2000, "000001"},          // past midnight
        {"120000", 1000000, 25 * 3600000, "130000"},  // a day and an hour later
        {"100000", 0xFFFFF000u, 8096, "100008"},      // the tick counter wraps past 2^32
        {"xx3045", 1000000, 0, "003045"},             // a non-numeric pair reads as 0
        // Behind the baseline: the seconds borrow from the minute, the
        // minutes from the hour, the hours from the day.
        {"093000", 1000000, -5000, "092955"},
        {"093000", 1000000, -61000, "092859"},
        {"000000", 1000000, -1000, "235959"},
    };
    for (const auto& c : cases) {
        platform.tick = c.startTick;
        login("20261213", c.loginTime);
        platform.tick = c.startTick + static_cast<uint32_t>(c.elapsedMs);
        EXPECT_EQ(currentHostTime(), c.expect) << c.loginTime << " + " << c.elapsedMs;
    }
}

TEST_F(ClockTest, DateStaysTheLoginDateAfterMidnight) {
    login("20261213", "235959");
    platform.tick += 2000;
    EXPECT_EQ(currentHostTime(), "000001");
    EXPECT_EQ(hostDate(), "20261213");
}

TEST_F(ClockTest, UsePcTimeSwitchesDateAndCurrentTimeButNotStoredTime) {
    login("20200101", "080000");
    platform.setNow(2026, 12, 14, 9, 8, 7);
    usePcTime("1");
    EXPECT_EQ(hostDate(), "20261214");
    EXPECT_EQ(currentHostTime(), "090807");
    std::vector<char> out(7, 0);
    EXPECT_EQ(session().GetHostTime(out.data(), 7), 6);
    EXPECT_STREQ(out.data(), "080000");

    // Read on every call: turning it off goes back to the host clock.
    usePcTime("0");
    EXPECT_EQ(hostDate(), "20200101");
    EXPECT_EQ(currentHostTime(), "080000");
}

TEST_F(ClockTest, OptionFileIsFoundBesideTheProgramWhateverTheSeparator) {
    login("20200101", "080000");
    usePcTime("1");
    struct Case {
        std::string exePath;
        const char* expectDate;
    };
    const Case cases[] = {
        {install.at("bin/host.exe"), "20261213"},
        {install.path() + "\\bin\\host.exe", "20261213"},
        {install.path() + "/bin\\host.exe", "20261213"},
        {install.path() + "\\BIN/host.exe", "20261213"},  // folder names ignore case
        {install.at("host.exe"), "20200101"},             // no User/CommData.ini there
        {"host.exe", "20200101"},                         // no folder at all
        {"", "20200101"},
    };
    for (const auto& c : cases) {
        platform.exePath = c.exePath;
        EXPECT_EQ(hostDate(), c.expectDate) << '"' << c.exePath << '"';
    }
}

TEST_F(ClockTest, HostDateAndTimeGettersAtEverySize) {
    login("20261213", "093000");
    struct Case {
        const char* name;
        bool pcClock;
        int32_t (Session::*get)(char*, uint32_t);
        std::string text;
    };
    const Case cases[] = {
        {"stored date", false, &Session::GetHostDate, "20261213"},
        {"stored time", false, &Session::GetHostTime, "093000"},
        {"PC date", true, &Session::GetHostDate, "20261225"},
    };
    platform.setNow(2026, 12, 25, 1, 2, 3);
    for (const auto& c : cases) {
        usePcTime(c.pcClock ? "1" : "0");
        const uint32_t w = static_cast<uint32_t>(c.text.size());
        for (uint32_t size = 0; size <= w + 1; ++size) {
            ExactBuffer buf(size);
            const uint32_t n = size < w ? size : w;
            EXPECT_EQ((session().*c.get)(buf.data(), size), static_cast<int32_t>(n))
                << c.name << " size " << size;
            EXPECT_EQ(buf.first(n), c.text.substr(0, n)) << c.name;
            if (size > w) {
                EXPECT_EQ(buf[w], 'Q') << c.name;
            }  // no terminator written
        }
    }
}

TEST_F(ClockTest, BeforeIntakeDateAndTimeComeFromThePcClock) {
    platform.setNow(2027, 1, 2, 3, 4, 5);
    ASSERT_FALSE(session().hasBlock());
    EXPECT_EQ(hostDate(), "20270102");
    EXPECT_EQ(currentHostTime(), "030405");
    for (uint32_t size = 0; size <= 7; ++size) {
        ExactBuffer buf(size);
        const uint32_t n = size < 6 ? size : 6;
        EXPECT_EQ(session().GetHostTime(buf.data(), size), static_cast<int32_t>(n));
        EXPECT_EQ(buf.first(n), std::string("030405").substr(0, n));
    }
    for (uint32_t size = 0; size <= 9; ++size) {
        ExactBuffer buf(size);
        const uint32_t n = size < 8 ? size : 8;
        EXPECT_EQ(session().GetHostDate(buf.data(), size), static_cast<int32_t>(n));
        EXPECT_EQ(buf.first(n), std::string("20270102").substr(0, n));
    }
    // Setters of block fields do nothing yet.
    EXPECT_EQ(session().SetHostDate("20200101"), 0);
    EXPECT_EQ(session().SetHostTime("111111"), 0);
    EXPECT_EQ(hostDate(), "20270102");
    EXPECT_FALSE(session().hasBlock());
}

// When the PC clock is asked and the local time cannot be had, nothing is
// written: the getters return 0, the current host time look-up gives -1, and
// the date and time keys, which forward to the getters, return 1 as they do
// whatever the getter reports. The stored date and time and the host clock
// do not need the local time.
TEST_F(ClockTest, UnavailableLocalTimeGivesTheExportResultsAndWritesNothing) {
    // Each call as its export makes it: the export hands on the result.
    auto getter = [&](int32_t (Session::*get)(char*, uint32_t), std::string& bytes) {
        ExactBuffer buf(9);
        const int32_t n = (session().*get)(buf.data(), 9);
        bytes = buf.first(9);
        return n;
    };
    auto lookUp = [&](const char* key, std::string& value) {
        TrellisLinkDataItem item = linkItem(key);
        std::memset(item.value, 'Q', sizeof item.value);
        const int32_t n = module->linkData.GetLinkDataItem(&item);
        value = std::string(item.value, 9);
        return n;
    };
    struct Case {
        const char* stage;
        bool login;
        const char* pcTime;  // USE_PC_TIME
        const char* call;    // a session getter or a link data key
        int32_t result;
        std::string bytes;  // the first 9 bytes of the buffer or value afterwards
    };
    const std::string untouched(9, 'Q');
    const Case cases[] = {
        {"before intake", false, "0", "GetHostDate", 0, untouched},
        {"before intake", false, "0", "GetHostTime", 0, untouched},
        {"before intake", false, "0", "&BP_CURR_TIME", -1, untouched},
        {"before intake", false, "0", "&BP_DATE", 1, untouched},
        {"before intake", false, "0", "&BP_TIME2", 1, untouched},
        {"PC time", true, "1", "GetHostDate", 0, untouched},
        {"PC time", true, "1", "GetHostTime", 6, "093000QQQ"},
        {"PC time", true, "1", "&BP_CURR_TIME", -1, untouched},
        {"PC time", true, "1", "&BP_CURR_DATE", 1, untouched},
        {"host clock", true, "0", "GetHostDate", 8, "20261213Q"},
        {"host clock", true, "0", "&BP_CURR_TIME", 1, std::string("093000\0QQ", 9)},
        {"host clock", true, "0", "&BP_DATE", 1, "20261213Q"},
    };
    for (const auto& c : cases) {
        module = std::make_unique<Module>(platform);
        usePcTime(c.pcTime);
        if (c.login) login("20261213", "093000");
        platform.now.tm_year = 0;  // the test platform's "no local time"
        std::string bytes;
        const std::string call = c.call;
        const int32_t n = call == "GetHostDate"   ? getter(&Session::GetHostDate, bytes)
                          : call == "GetHostTime" ? getter(&Session::GetHostTime, bytes)
                                                  : lookUp(c.call, bytes);
        EXPECT_EQ(n, c.result) << c.stage << ": " << c.call;
        EXPECT_EQ(bytes, c.bytes) << c.stage << ": " << c.call;
        platform.setNow(2026, 12, 13, 10, 20, 30);
    }
}

TEST_F(ClockTest, SetHostTimeRestartsTheClockFromTheNewTime) {
    platform.tick = 5000;
    login("20261213", "093000");
    platform.tick += 600000;  // ten minutes after login
    EXPECT_EQ(session().SetHostTime("1234"), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(session().field(L::kHostTime)), 6),
              std::string("1234\0\0", 6));
    EXPECT_EQ(currentHostTime(), "123400");
    platform.tick += 2500;
    EXPECT_EQ(currentHostTime(), "123402");
    std::vector<char> out(7, 0);
    EXPECT_EQ(session().GetHostTime(out.data(), 7), 4);
    EXPECT_STREQ(out.data(), "1234");
}

TEST_F(ClockTest, SetHostDateChangesOnlyTheDate) {
    login("20261213", "093000");
    EXPECT_EQ(session().SetHostDate("2027010199"), 1);  // cut at 8
    EXPECT_EQ(hostDate(), "20270101");
    EXPECT_EQ(currentHostTime(), "093000");
    EXPECT_EQ(session().SetHostDate(nullptr), 0);
    EXPECT_EQ(hostDate(), "20270101");
}

TEST_F(ClockTest, LastLoginFieldsAreCopiedUnchangedWithinTheSize) {
    LoginRecord r;
    r.setText(L::kLastLoginDate, "20261201").setText(L::kLastLoginTime, "1730  ");
    ASSERT_EQ(module->intake.SetSharedMemDataV2(r.data()), 1);
    struct Case {
        const char* name;
        void (Session::*get)(char*, uint32_t);
        std::string bytes;
    };
    const Case cases[] = {
        {"date", &Session::GetLastLoginDate, "20261201"},
        {"time", &Session::GetLastLoginTime, "1730  "},  // no trim
    };
    for (const auto& c : cases) {
        const uint32_t w = static_cast<uint32_t>(c.bytes.size());
        for (uint32_t size = 0; size <= w + 1; ++size) {
            ExactBuffer buf(size);
            (session().*c.get)(buf.data(), size);
            const uint32_t n = size < w ? size : w;
            EXPECT_EQ(buf.first(n), c.bytes.substr(0, n)) << c.name << " size " << size;
            if (size > w) {
                EXPECT_EQ(buf[w], 'Q') << c.name;
            }
        }
    }
    session().SetLastLoginDate("2027", 128);
    session().SetLastLoginTime("12345678", 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(session().field(L::kLastLoginDate)), 8),
              std::string("2027\0\0\0\0", 8));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(session().field(L::kLastLoginTime)), 6),
              "123456");
    EXPECT_EQ(session().block()[L::kLastLoginTime.offset + 6], 0);  // next field untouched
}

TEST_F(ClockTest, NullArgumentsDoNothing) {
    EXPECT_EQ(session().CurrentHostTime(nullptr), 0);
    EXPECT_EQ(session().GetHostDate(nullptr, 9), 0);
    EXPECT_EQ(session().GetHostTime(nullptr, 7), 0);
    login("20261213", "093000");
    session().GetLastLoginDate(nullptr, 9);
    session().SetLastLoginDate(nullptr, 9);
    EXPECT_EQ(session().SetHostTime(nullptr), 0);
    EXPECT_EQ(currentHostTime(), "093000");
}

}  // namespace
}  // namespace trellis::test
