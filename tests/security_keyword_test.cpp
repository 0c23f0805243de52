// The per-server feature switch against real appdata.ini files: the comma
// rules, "all", and the debug output of each remaining text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/security_fixture.h"

namespace trellis::test {
namespace {

using Lines = std::vector<std::string>;

class KeywordTest : public SecurityTest {
protected:
    // Each call rewrites the whole file; the FEATURE=all under [OTHER] must not count, so only the
    // [CHECK_KEYWORD] section decides.
    void setValue(const std::string& value) {
        install.write("system/appdata.ini",
                      "[OTHER]\r\nFEATURE=all\r\n[CHECK_KEYWORD]\r\nFEATURE=" + value + "\r\n");
    }
    Lines debug() { return takeDebug(); }
};

TEST_F(KeywordTest, ValueListsTheHostIpOrAll) {
    login(LoginRecord().setText(layout::kHostIp, "10.1.2.3"));
    struct Case {
        std::string value;
        int32_t on;
        // The expected debug lines are the whole value, then the rest after each comma passed
        // over; an empty entry ends the search with 0.
        Lines debug;
    } cases[] = {
        {"all", 1, {"all"}},
        {"10.1.2.3", 1, {"10.1.2.3"}},
        {"10.9.9.9,10.1.2.3", 1, {"10.9.9.9,10.1.2.3", "10.1.2.3"}},
        {"10.1.2.3,10.9.9.9", 1, {"10.1.2.3,10.9.9.9"}},
        {"10.9.9.9,all", 1, {"10.9.9.9,all", "all"}},
        {"all,10.9.9.9", 0, {"all,10.9.9.9", "10.9.9.9"}},
        {"ALL", 0, {"ALL"}},
        {"10.9.9.9,a b, 10.1.2.3", 0, {"10.9.9.9,a b, 10.1.2.3", "a b, 10.1.2.3", " 10.1.2.3"}},
        {"10.9.9.9,,10.1.2.3", 0, {"10.9.9.9,,10.1.2.3", ",10.1.2.3"}},
        {",10.1.2.3", 0, {",10.1.2.3"}},
        {"10.1.2.30,10.1.2", 0, {"10.1.2.30,10.1.2", "10.1.2"}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        setValue(c.value);
        // Drops lines left by the previous case so only this check's output is compared.
        debug();
        EXPECT_EQ(security().IsIniCheck("FEATURE"), c.on) << c.value;
        EXPECT_EQ(debug(), c.debug) << c.value;
    }
}

TEST_F(KeywordTest, HostIpIsComparedWithoutItsTrailingSpaces) {
    login(LoginRecord().setText(layout::kHostIp, "192.168.0.7     "));
    setValue("10.0.0.1,192.168.0.7");
    EXPECT_EQ(security().IsIniCheck("FEATURE"), 1);
    EXPECT_EQ(security().IsIniCheck("feature"), 1) << "INI key names ignore case";
}

TEST_F(KeywordTest, KeywordsMatchTheirKeyInEitherCaseFromAToZ) {
    login(LoginRecord().setText(layout::kHostIp, "10.1.2.3"));
    // ZKEY and akey sit at both ends of the alphabet and in opposite case; YKEY is absent and
    // stays off.
    install.write("system/appdata.ini", "[CHECK_KEYWORD]\r\nZKEY=all\r\nakey=all\r\n");
    for (const char* keyword : {"ZKEY", "zkey", "zKeY", "AKEY", "akey"})
        EXPECT_EQ(security().IsIniCheck(keyword), 1) << keyword;
    EXPECT_EQ(security().IsIniCheck("YKEY"), 0);
}

TEST_F(KeywordTest, MissingFileOrKeyIsOffWithoutDebugOutput) {
    login(LoginRecord().setText(layout::kHostIp, "10.1.2.3"));
    // No appdata.ini has been written yet at this point.
    EXPECT_EQ(security().IsIniCheck("FEATURE"), 0);
    setValue("all");
    EXPECT_EQ(security().IsIniCheck("OTHER_FEATURE"), 0);
    EXPECT_EQ(security().IsIniCheck(nullptr), 0);
    EXPECT_EQ(debug(), Lines{});
}

TEST_F(KeywordTest, OnlyTheFirst259CharactersOfTheValueCount) {
    login(LoginRecord().setText(layout::kHostIp, "10.1.2.3"));
    std::string filler;
    while (filler.size() < 255) filler += "9.9.9.9,";
    setValue(filler + "10.1.2.3");
    EXPECT_EQ(security().IsIniCheck("FEATURE"), 0);
    const Lines lines = debug();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().size(), 259u);
}

// With no login there is no host address to match, so only "all" turns the switch on.
TEST_F(KeywordTest, BeforeIntakeOnlyAllIsOn) {
    setValue("10.1.2.3");
    EXPECT_EQ(security().IsIniCheck("FEATURE"), 0);
    setValue("all");
    EXPECT_EQ(security().IsIniCheck("FEATURE"), 1);
}

}  // namespace
}  // namespace trellis::test
