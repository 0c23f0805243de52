// Special keys bound to the session and the account list: they reach the same
// fields as the accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/linkdata_items.h"
#include "support/module_fixture.h"

namespace trellis::test {
namespace {

class SessionKeyTest : public ModuleTest {
protected:
    // Gives the session its block by feeding a login record through the intake. The tick is set to
    // 50000 first because the current-time test counts elapsed ticks from this point.
    void login() {
        LoginRecord record;
        record.setText(layout::kHostDate, "20261213");
        record.setText(layout::kHostTime, "093000");
        platform.tick = 50000;
        ASSERT_EQ(module->intake.SetSharedMemDataV2(record.data()), 1);
    }
    // Prefixes "&" so the name reaches a special key rather than the generic list. In these tests
    // it returns 0 when the store is done and -1 when it is refused.
    int32_t store(const std::string& name, const std::string& value) {
        TrellisLinkDataItem item = linkItem("&" + name, value);
        return module->linkData.SetLinkDataItem(&item);
    }
    // Looks up with a caller value full of `fill` and a recognisable stamp.
    TrellisLinkDataItem look(const std::string& name, int32_t* result = nullptr, char fill = 'Z') {
        TrellisLinkDataItem item = linkItem("&" + name);
        // Whatever filler and stamp survive the call show which bytes and fields the look-up left
        // untouched.
        std::memset(item.value, fill, sizeof(item.value));
        item.stamp = 0xDEADBEEF;
        int32_t r = module->linkData.GetLinkDataItem(&item);
        if (result != nullptr) *result = r;
        return item;
    }
    Session& session() { return module->session; }
};

// Reads a session field through its accessor as the screens do.
using Reader = std::function<std::string(Session&)>;

// Wraps an accessor that returns int32_t. The buffer has 129 zeroed bytes but only 128 are
// offered, so the last byte stays NUL even when the accessor fills its whole width.
Reader getter(int32_t (Session::*get)(char*, uint32_t)) {
    return [get](Session& s) {
        char buf[129] = {};
        (s.*get)(buf, 128);
        return std::string(buf);
    };
}
// Same as getter, but for the accessors that return nothing, such as the last login date and time.
Reader rawGetter(void (Session::*get)(char*, uint32_t)) {
    return [get](Session& s) {
        char buf[129] = {};
        (s.*get)(buf, 128);
        return std::string(buf);
    };
}

// Each key is stored through the link data, read back through its accessor, then looked up again
// through the link data. So both paths must reach one field.
TEST_F(SessionKeyTest, KeysReachTheSameFieldsAsTheAccessors) {
    login();
    struct Case {
        const char* name;
        const char* value;
        Reader read;
    };
    const Case cases[] = {
        {"EMPLOYEE_NO", "12345", getter(&Session::GetEmployeeNum)},
        {"USER_NO", "54321", getter(&Session::GetEmployeeNum)},
        {"PASSWORD", "pw1234", getter(&Session::GetUserPassword)},
        {"BRANCH_NAME", "10.1.2.3", getter(&Session::GetHostIP)},
        {"USER_NAME", "hong", getter(&Session::GetUserIDName)},
        {"ORDER_PASSWORD", "0000", getter(&Session::GetOrderPassword)},
        {"HTS_ID", "hts01", getter(&Session::GetHtsID)},
        {"BRANCH_PROXY", "0123", getter(&Session::GetOperTeamCode)},
        {"BP_DATE", "20261214", getter(&Session::GetHostDate)},
        {"BP_CURR_DATE", "20261215", getter(&Session::GetHostDate)},
        {"BP_TIME2", "101500", getter(&Session::GetHostTime)},
        {"DEPT_CODE", "0456", getter(&Session::GetTeamCode)},
        {"TERM_ID", "T0000001", getter(&Session::GetTermID)},
        {"USER_GROUP", "01", getter(&Session::GetUserGroup)},
        {"TERM_POSITION", "02", getter(&Session::GetTeamPosition)},
        {"TERM_TEAM_CODE", "0789", getter(&Session::GetTermTeamCode)},
        {"JUMIN_NUM", "8001011234567", getter(&Session::GetJuminNum)},
        {"LOGIN_LAST_DATE", "20261201", rawGetter(&Session::GetLastLoginDate)},
        {"LOGIN_LAST_TIME", "083000", rawGetter(&Session::GetLastLoginTime)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store to a session-bound key reports 0 here, not an index as a generic store would.
        EXPECT_EQ(store(c.name, c.value), 0);
        // Reading through the accessor proves the store wrote the session field itself, not a copy
        // kept in the list.
        EXPECT_EQ(c.read(session()), c.value);
        // The getters write the field's width into the zeroed value, as into
        // any caller buffer.
        int32_t r = 0;
        TrellisLinkDataItem item = look(c.name, &r, '\0');
        EXPECT_EQ(r, 1);
        EXPECT_EQ(valueOf(item), c.value);
        EXPECT_EQ(item.stamp, 0xDEADBEEF) << "session-bound look-ups leave the stamp";
    }
    // Two names, one field.
    EXPECT_EQ(valueOf(look("EMPLOYEE_NO", nullptr, '\0')), "54321");
}

TEST_F(SessionKeyTest, HashedPasswordsAreReadOnly) {
    // No login() here: the record carries only the two hash fields, which is all this test needs.
    LoginRecord record;
    record.setText(layout::kHashUserPassword, "HASHEDUSER");
    record.setText(layout::kHashOrderPassword, "HASHEDORDER");
    ASSERT_EQ(module->intake.SetSharedMemDataV2(record.data()), 1);
    struct Case {
        const char* name;
        Reader read;
    };
    const Case cases[] = {
        {"HASH_PASSWORD", getter(&Session::GetHashUserPassword)},
        {"ORDER_HASH_PASSWORD", getter(&Session::GetHashOrderPassword)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.read(session());
        // Without a non-empty value here, the unchanged checks below would pass even if nothing
        // had ever been stored.
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(store(c.name, "OTHER"), 0) << "the store is done, and changes nothing";
        EXPECT_EQ(c.read(session()), before);
        EXPECT_EQ(valueOf(look(c.name, nullptr, '\0')), before);
    }
}

TEST_F(SessionKeyTest, ResultIsOneEvenWhenTheAccessorRefuses) {
    // No session block yet: the setters do nothing, the key still reports done.
    EXPECT_EQ(store("EMPLOYEE_NO", "12345"), 0);
    EXPECT_EQ(getter(&Session::GetEmployeeNum)(session()), "");
    login();
    // The second store still reports 0, yet the accessor keeps "first".
    EXPECT_EQ(store("PASSWORD", "first"), 0);
    EXPECT_EQ(store("PASSWORD", "second"), 0);
    EXPECT_EQ(getter(&Session::GetUserPassword)(session()), "first");
}

TEST_F(SessionKeyTest, AccountKeyAddsAndReadsTheFirstAccount) {
    login();
    int32_t r = 0;
    // Whatever GetAccountByIndex gives for index 0 of an empty list is the expected look-up value,
    // whether an empty string or anything else.
    char direct[129] = {};
    module->accounts.GetAccountByIndex(0, direct, 128);
    TrellisLinkDataItem empty = look("ACCOUNT", &r, '\0');
    EXPECT_EQ(r, 1);
    EXPECT_EQ(valueOf(empty), std::string(direct))
        << "what the list gives for index 0 of no accounts";

    // Storing ACCOUNT adds an entry to the account list, raising its count from 0 to 1, instead of
    // writing a session field.
    EXPECT_EQ(store("ACCOUNT", "12345678901"), 0);
    EXPECT_EQ(module->accounts.GetAccountCount(), 1);
    // Prefilled so the check below proves GetAccountPassword wrote an empty string rather than
    // leaving the buffer alone.
    char password[129] = "untouched";
    module->accounts.GetAccountPassword("12345678901", password, 128);
    EXPECT_STREQ(password, "") << "the account is added with an empty password";
    EXPECT_EQ(valueOf(look("ACCOUNT", nullptr, '\0')), "12345678901");

    // Clearing the customer link data removes the accounts too.
    module->linkData.ClearCtiLinkData();
    EXPECT_EQ(module->accounts.GetAccountCount(), 0);
}

TEST_F(SessionKeyTest, FlagsAreStoredFromDecimalNumbers) {
    struct Case {
        const char* name;
        int32_t (Session::*is)();
    };
    // No login() in this test: unlike IS_REGISTERED_PC, these flags are stored even with no
    // session block.
    for (const Case& c : {Case{"IS_HTS", &Session::IsHTS}, Case{"IS_SMART", &Session::IsSMART}}) {
        SCOPED_TRACE(c.name);
        struct Step {
            const char* value;
            int32_t flag;
        };
        // Leading white space (tab to carriage return and blank), one sign,
        // then digits up to the first other character.
        const Step steps[] = {
            {"2", 1},
            {"0", 0},
            {"-3", 1},
            {"abc", 0},
            {" 7x", 1},
            {"00", 0},
            {"1", 1},
            {"+1", 1},
            {"+0", 0},
            {"--1", 0},
            {"+-1", 0},
            {"0x1", 0},
            {"010", 1},
            {"000", 0},
            {"\t1", 1},
            {"\r9", 1},
            {"\b1", 0},
            {"\x0E"
             "1",
             0},
            {"x1", 0},
        };
        // Worked cases: "-3" parses to -3, which is nonzero, so the flag is 1. "--1" and "0x1"
        // stop at the second sign or the x after reading 0, so the flag is 0. "\b1" starts with a
        // byte below tab, which is not white space, so it gives 0. The "\x0E" "1" split keeps the
        // 1 out of the hex escape.
        for (const Step& s : steps) {
            EXPECT_EQ(store(c.name, s.value), 0) << s.value;
            EXPECT_EQ((session().*c.is)(), s.flag) << s.value;
            // Looked up with the default 'Z' filler, so the next check shows that bytes 1 to 127
            // were zeroed and not just the byte after the digit.
            TrellisLinkDataItem item = look(c.name);
            EXPECT_EQ(valueOf(item), s.flag ? "1" : "0");
            EXPECT_EQ(std::string(item.value + 1, 127), std::string(127, '\0'))
                << "the value is cleared first";
        }
    }
}

TEST_F(SessionKeyTest, OverseaStatusWritesOnlyTwoBytes) {
    login();
    // Only the first character, 'Y', is kept; "-rest" is dropped.
    EXPECT_EQ(store("LOGIN_OVERSEA_STATUS", "Y-rest"), 0);
    EXPECT_EQ(session().GetUserOverseaLoginStatus(), 'Y');
    TrellisLinkDataItem item = look("LOGIN_OVERSEA_STATUS");
    EXPECT_EQ(item.value[0], 'Y');
    EXPECT_EQ(item.value[1], '\0');
    // The look-up writes exactly the status character and a NUL; the filler from byte 2 on
    // survives.
    EXPECT_EQ(std::string(item.value + 2, 126), std::string(126, 'Z'));
}

TEST_F(SessionKeyTest, RegisteredPcCharacter) {
    // Before any intake there is no block: the store does nothing and is done.
    EXPECT_EQ(store("IS_REGISTERED_PC", "1"), 0);
    EXPECT_FALSE(session().hasBlock());
    EXPECT_EQ(session().IsRegisteredPC(), 0);

    login();
    struct Step {
        const char* value;
        char stored;
    };
    // The stored byte is '1' exactly when the value starts with '1' ("11" and "10" give '1'). Any
    // other first character gives '0', including a leading blank (" 1") or a leading zero ("01").
    const Step steps[] = {{"1", '1'}, {"0", '0'},  {"1", '1'},  {"Y", '0'}, {"11", '1'},
                          {"2", '0'}, {"10", '1'}, {" 1", '0'}, {"01", '0'}};
    for (const Step& s : steps) {
        EXPECT_EQ(store("IS_REGISTERED_PC", s.value), 0) << s.value;
        // Reads the raw byte in the session block, so the check does not depend on how
        // IsRegisteredPC interprets it.
        EXPECT_EQ(*session().field(layout::kRegisteredPcFlag), static_cast<uint8_t>(s.stored))
            << s.value;
        TrellisLinkDataItem item = look("IS_REGISTERED_PC");
        EXPECT_EQ(item.value[0], s.stored);
        EXPECT_EQ(item.value[1], '\0');
        EXPECT_EQ(std::string(item.value + 2, 126), std::string(126, 'Z'));
    }
}

TEST_F(SessionKeyTest, CurrentHostTimeRunsFromTheLoginTime) {
    login();  // host time 093000 at tick 50000
    // 75 * 1000 + 999 ticks is 75 whole seconds; the extra 999 do not make a 76th. So 09:30:00
    // plus 75 s gives "093115", which shows the ticks count milliseconds and a partial second is
    // dropped.
    platform.tick = 50000 + 75 * 1000 + 999;
    int32_t r = 0;
    TrellisLinkDataItem item = look("BP_CURR_TIME", &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(valueOf(item), "093115");

    // A store does nothing and is done.
    EXPECT_EQ(store("BP_CURR_TIME", "235959"), 0);
    // The host time field keeps its login value, and the current time below is still derived from
    // it and from the tick.
    EXPECT_EQ(getter(&Session::GetHostTime)(session()), "093000");
    EXPECT_EQ(valueOf(look("BP_CURR_TIME")), "093115");
}

}  // namespace
}  // namespace trellis::test
