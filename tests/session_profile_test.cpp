// Profile accessors: fixed-width text fields, one-character fields, etc info
// blocks, cloud modes, process-wide flags, paths and the overseas quote text.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/module_fixture.h"
#include "support/session_buffers.h"

namespace trellis::test {
namespace {

namespace L = layout;

using Getter = int32_t (Session::*)(char*, uint32_t);
using Setter = int32_t (Session::*)(const char*);

// One row of the text-field table: a label used only in failure messages, the getter and setter
// reached through member pointers, and where the field sits in the session block.
struct TextMember {
    const char* name;
    Getter get;
    Setter set;
    FieldSpec field;
};

// Ten text fields run through the same checks. Adding a row puts a new getter and setter pair
// under every table-driven test below.
const TextMember kTextMembers[] = {
    {"EmployeeNum", &Session::GetEmployeeNum, &Session::SetEmployeeNum, L::kEmployeeNum},
    {"HtsID", &Session::GetHtsID, &Session::SetHtsID, L::kHtsId},
    {"TeamCode", &Session::GetTeamCode, &Session::SetTeamCode, L::kTeamCode},
    {"TermID", &Session::GetTermID, &Session::SetTermID, L::kTermId},
    {"UserGroup", &Session::GetUserGroup, &Session::SetUserGroup, L::kUserGroup},
    {"TeamPosition", &Session::GetTeamPosition, &Session::SetTeamPosition, L::kTeamPosition},
    {"TermTeamCode", &Session::GetTermTeamCode, &Session::SetTermTeamCode, L::kTermTeamCode},
    {"OperTeamCode", &Session::GetOperTeamCode, &Session::SetOperTeamCode, L::kOperTeamCode},
    {"MomTeamCode", &Session::GetMomTeamCode, &Session::SetMomTeamCode, L::kMomTeamCode},
    {"HostIP", &Session::GetHostIP, &Session::SetHostIP, L::kHostIp},
};

// Every test gets a fresh module from ModuleTest. Nothing exists in the session block until login
// hands a record to the intake.
class ProfileTest : public ModuleTest {
protected:
    Session& session() { return module->session; }
    // The V2 intake must accept the record and return 1 before any block-backed accessor answers.
    void login(const LoginRecord& r) { ASSERT_EQ(module->intake.SetSharedMemDataV2(r.data()), 1); }
    // Copies exactly width bytes, embedded NULs included, so comparisons see the field's padding
    // and not just its C-string prefix.
    std::string fieldBytes(FieldSpec f) {
        return std::string(reinterpret_cast<const char*>(session().field(f)), f.width);
    }
    // The byte of the block at offset, for a test to set.
    uint8_t* byteAt(uint32_t offset) { return session().field(FieldSpec{offset, 1}); }
};

// Each field is filled to its full width with different text, so a getter that reads a neighbour's
// field or stops early gives the wrong bytes.
TEST_F(ProfileTest, TextGettersReadTheirOwnFieldAtEverySize) {
    LoginRecord r;
    int seed = 0;
    for (const auto& m : kTextMembers) r.setText(m.field, fullText(m.field.width, seed++));
    login(r);
    // The seed restarts so fullText regenerates, in the same order, the very strings that were
    // stored.
    seed = 0;
    for (const auto& m : kTextMembers) {
        const std::string text = fullText(m.field.width, seed++);
        // Sizes run from 0 to one past the width, which covers truncation, an exact fit and spare
        // room.
        for (uint32_t size = 0; size <= m.field.width + 1; ++size) {
            ExactBuffer buf(size);
            // The getter copies min(size, width) characters. With width 8, size 5 gives 5 and size
            // 9 gives 8.
            const uint32_t n = size < m.field.width ? size : m.field.width;
            // A full-width field has no trailing spaces to cut, so the count is exactly n.
            EXPECT_EQ((session().*m.get)(buf.data(), size), static_cast<int32_t>(n))
                << m.name << " size " << size;
            EXPECT_EQ(buf.first(n), text.substr(0, n)) << m.name << " size " << size;
            // With spare room the byte just past the field stays 'Q'. A field that fills its width
            // therefore gets no terminator, even when the buffer has space for one.
            if (size > m.field.width) {
                EXPECT_EQ(buf[m.field.width], 'Q') << m.name;
            }  // nothing past the field
        }
    }
}

// Each setter must cut its value to the field width, zero the rest of the field and leave every
// other byte of the block alone.
TEST_F(ProfileTest, TextSettersClearTheirFieldAndKeepAtMostItsWidth) {
    LoginRecord r;
    // The '#' bytes differ from both the written text and the zero padding, so a stray write on
    // either side of a field shows up.
    for (uint32_t i = 0; i < 300; ++i) r.setByte(i, '#');  // neighbours of every field
    login(r);
    for (const auto& m : kTextMembers) {
        // The snapshot is retaken for each member, so changes made by earlier setters in the loop
        // are not counted against later ones.
        const std::string before(reinterpret_cast<const char*>(session().block()), L::kBlockSize);
        // Three characters too long: the stored bytes must be the first width characters, with no
        // terminator squeezed in.
        const std::string longValue = fullText(m.field.width + 3, 1);
        EXPECT_EQ((session().*m.set)(longValue.c_str()), 1) << m.name;
        EXPECT_EQ(fieldBytes(m.field), longValue.substr(0, m.field.width)) << m.name;

        // A one-character value written after the long one must replace the whole field. The tail
        // of the earlier value has to become zeros, not stay behind.
        EXPECT_EQ((session().*m.set)("Z"), 1) << m.name;
        EXPECT_EQ(fieldBytes(m.field), "Z" + std::string(m.field.width - 1, '\0')) << m.name;
        std::vector<char> out(m.field.width + 1, 0);
        // The buffer is zeroed and one byte wider than the field, so the count of 1 and the string
        // compare together show the zero padding is not returned as text.
        EXPECT_EQ((session().*m.get)(out.data(), static_cast<uint32_t>(out.size())), 1) << m.name;
        EXPECT_STREQ(out.data(), "Z");

        // Every byte outside the field is as it was.
        const std::string after(reinterpret_cast<const char*>(session().block()), L::kBlockSize);
        // The prefix up to the field's offset and the suffix from its end are compared separately,
        // so only the field's own bytes may differ.
        EXPECT_EQ(after.substr(0, m.field.offset), before.substr(0, m.field.offset)) << m.name;
        const uint32_t end = m.field.offset + m.field.width;
        EXPECT_EQ(after.substr(end), before.substr(end)) << m.name;
    }
}

// Getters drop trailing spaces, keep inner spaces, and write a terminator only when the trimmed
// text leaves room for it.
TEST_F(ProfileTest, GettersCutTrailingSpacesAndNeverWriteAtTheCount) {
    struct Case {
        std::string stored;
        uint32_t size;
        std::string text;
        int32_t length;
    };
    // Worked case "12  " with size 3: three bytes "12 " fit, the trailing space is cut, the getter
    // returns 2, and buf[2] must be NUL. "1234" with size 2 returns "12" with no terminator at
    // all.
    const Case cases[] = {
        {"12345   ", 9, "12345", 5}, {"        ", 9, "", 0}, {"", 9, "", 0},
        {"12 4", 9, "12 4", 4},      {"1234", 2, "12", 2},   {"12  ", 3, "12", 2},
    };
    // Each case logs in again, so the field holds only that case's text.
    for (const auto& c : cases) {
        LoginRecord r;
        r.setText(L::kEmployeeNum, c.stored);
        login(r);
        ExactBuffer buf(c.size);
        EXPECT_EQ(session().GetEmployeeNum(buf.data(), c.size), c.length) << '"' << c.stored << '"';
        EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(c.length)), c.text);
        // An all-space or empty field gives length 0 and zeros over the part of the buffer the
        // field covers, not untouched 'Q' bytes.
        if (c.length == 0) {
            EXPECT_EQ(buf.first(c.size < 8 ? c.size : 8),
                      std::string(c.size < 8 ? c.size : 8, '\0'));
        }
        // The terminator is checked only when the text is shorter than the buffer. At length equal
        // to size there is no byte left for it.
        if (c.length > 0 && static_cast<uint32_t>(c.length) < c.size) {
            EXPECT_EQ(buf[c.length], '\0');
        }
    }
    // Size 2 on a four-character team code: two characters, no terminator.
    LoginRecord r;
    // Asking for 2 characters of a 4-character code returns 2, and bytes 2 and 3 keep their 'Q'
    // because nothing is written past the count.
    r.setText(L::kTeamCode, "ABCD");
    login(r);
    ExactBuffer buf(4);
    EXPECT_EQ(session().GetTeamCode(buf.data(), 2), 2);
    EXPECT_EQ(buf.first(4), "ABQQ");
}

// GetServerName takes no size: it copies the 32-byte HostIP field whole, trailing spaces included,
// returns 1, and gives 0 for a null buffer.
TEST_F(ProfileTest, ServerNameIsTheWholeHostIpFieldUntrimmed) {
    LoginRecord r;
    const std::string ip = "10.0.0.1" + std::string(24, ' ');
    r.setText(L::kHostIp, ip);
    login(r);
    ExactBuffer buf(32);
    EXPECT_EQ(session().GetServerName(buf.data()), 1);
    EXPECT_EQ(buf.first(32), ip);
    EXPECT_EQ(session().GetServerName(nullptr), 0);
}

// Without a block, text getters return 0 and zero the buffer up to the field width, setters return
// 0, and GetLoginEtcInfo leaves the buffer untouched.
TEST_F(ProfileTest, BeforeIntakeFieldAccessorsAnswerEmptyAndSettersDoNothing) {
    for (const auto& m : kTextMembers) {
        ExactBuffer buf(m.field.width + 1);
        EXPECT_EQ((session().*m.get)(buf.data(), buf.size()), 0) << m.name;
        EXPECT_EQ(buf.first(m.field.width), std::string(m.field.width, '\0')) << m.name;
        EXPECT_EQ((session().*m.set)("X"), 0) << m.name;
    }
    ExactBuffer name(32);
    EXPECT_EQ(session().GetServerName(name.data()), 0);
    // GetUserType gives 0 here. Over a NUL byte in a real block it would give -48, so this 0 comes
    // from the missing block, not from the byte.
    EXPECT_EQ(session().SetUserType(3), 0);
    EXPECT_EQ(session().GetUserType(), 0);
    EXPECT_EQ(session().SetBankType(1), 0);
    EXPECT_EQ(session().SetAutoJumun(1), 0);
    EXPECT_EQ(session().IsAutoJumun(), 0);
    session().SetPinPadTerm(1);
    EXPECT_EQ(session().IsPinPadTerm(), 0);
    session().SetAccountCloud(1);
    // 0 here differs from the -3 a NUL byte gives after intake. The setter also did not create a
    // block, as the hasBlock check confirms.
    EXPECT_EQ(session().GetAccountCloud(), 0);
    EXPECT_EQ(session().GetMyStockCloud(), 0);
    ExactBuffer etc(13);
    session().GetLoginEtcInfo(etc.data(), 1);
    EXPECT_EQ(etc.first(13), std::string(13, 'Q'));
    EXPECT_FALSE(session().hasBlock());
}

// Null buffers and null texts return 0 for every text member, the path setters and the quote-text
// setter.
TEST_F(ProfileTest, NullArgumentsDoNothing) {
    login(LoginRecord().setText(L::kEmployeeNum, "1234"));
    for (const auto& m : kTextMembers) {
        EXPECT_EQ((session().*m.get)(nullptr, 9), 0) << m.name;
        EXPECT_EQ((session().*m.set)(nullptr), 0) << m.name;
    }
    session().GetLoginEtcInfo(nullptr, 1);
    EXPECT_EQ(session().SetRunPath(nullptr), 0);
    EXPECT_EQ(session().GetRunPath(nullptr, 10), 0);
    EXPECT_EQ(session().SetOverseaSiseInq(nullptr), 0);
    std::vector<char> out(9, 0);
    // Still 4 after the null setter calls, so a null text never clears the field it would have
    // written.
    EXPECT_EQ(session().GetEmployeeNum(out.data(), 9), 4);
}

// Each row names a byte offset, the byte poked there and the getter's expected answer.
TEST_F(ProfileTest, OneCharacterGettersReadTheirByte) {
    struct Case {
        const char* name;
        uint32_t offset;
        uint8_t byte;
        std::function<int32_t(Session&)> get;
        int32_t expect;
    };
    // Digit getters return the byte minus '0', so NUL gives -48. IsAutoJumun is 1 for anything but
    // '0', NUL included. IsThreeOutAccount wants 'Y' while IsCorporation and IsRegisteredPC want
    // '1'. The two cloud getters map '1', '0' and '_' alike, but a NUL gives -3 for the account
    // cloud and -2 for the stock cloud.
    const Case cases[] = {
        {"GetUserType digit", 227, '7', [](Session& s) { return s.GetUserType(); }, 7},
        {"GetUserType NUL", 227, 0, [](Session& s) { return s.GetUserType(); }, -48},
        {"GetClientGrade", 227, '4', [](Session& s) { return s.GetClientGrade(); }, 4},
        {"GetUserGrade", 96, '2', [](Session& s) { return s.GetUserGrade(); }, 2},
        {"GetBankType Y", 113, 'Y', [](Session& s) { return s.GetBankType(); }, 1},
        {"GetBankType N", 113, 'N', [](Session& s) { return s.GetBankType(); }, 0},
        {"IsAutoJumun 0", 241, '0', [](Session& s) { return s.IsAutoJumun(); }, 0},
        {"IsAutoJumun 1", 241, '1', [](Session& s) { return s.IsAutoJumun(); }, 1},
        {"IsAutoJumun NUL", 241, 0, [](Session& s) { return s.IsAutoJumun(); }, 1},
        {"IsPinPadTerm Y", 1273, 'Y', [](Session& s) { return s.IsPinPadTerm(); }, 1},
        {"IsPinPadTerm N", 1273, 'N', [](Session& s) { return s.IsPinPadTerm(); }, 0},
        {"IsMandateAccount", 1655, 'Y', [](Session& s) { return s.IsMandateAccount(); }, 1},
        {"IsMandateAccount no", 1655, 'N', [](Session& s) { return s.IsMandateAccount(); }, 0},
        {"IsThreeOutAccount", 1657, 'Y', [](Session& s) { return s.IsThreeOutAccount(); }, 1},
        {"IsThreeOutAccount no", 1657, '1', [](Session& s) { return s.IsThreeOutAccount(); }, 0},
        {"IsCorporation", 1635, '1', [](Session& s) { return s.IsCorporation(); }, 1},
        {"IsCorporation no", 1635, 'Y', [](Session& s) { return s.IsCorporation(); }, 0},
        {"IsRegisteredPC", 1629, '1', [](Session& s) { return s.IsRegisteredPC(); }, 1},
        {"IsRegisteredPC no", 1629, '0', [](Session& s) { return s.IsRegisteredPC(); }, 0},
        {"GetOrderPasswordLen", 226, '6', [](Session& s) { return s.GetOrderPasswordLen(); }, 6},
        {"GetUserOverseaLoginStatus", 1624, 0xB0,
         [](Session& s) {
             // The getter returns a char whose signedness varies by platform. Going through
             // uint8_t yields 176 either way, instead of a negative number where char is signed.
             return static_cast<int32_t>(static_cast<uint8_t>(s.GetUserOverseaLoginStatus()));
         },
         0xB0},
        {"GetAccountCloud 1", 9162, '1', [](Session& s) { return s.GetAccountCloud(); }, 1},
        {"GetAccountCloud 0", 9162, '0', [](Session& s) { return s.GetAccountCloud(); }, 0},
        {"GetAccountCloud _", 9162, '_', [](Session& s) { return s.GetAccountCloud(); }, -1},
        {"GetAccountCloud E", 9162, 'E', [](Session& s) { return s.GetAccountCloud(); }, -2},
        {"GetAccountCloud NUL", 9162, 0, [](Session& s) { return s.GetAccountCloud(); }, -3},
        {"GetMyStockCloud 1", 9163, '1', [](Session& s) { return s.GetMyStockCloud(); }, 1},
        {"GetMyStockCloud 0", 9163, '0', [](Session& s) { return s.GetMyStockCloud(); }, 0},
        {"GetMyStockCloud _", 9163, '_', [](Session& s) { return s.GetMyStockCloud(); }, -1},
        {"GetMyStockCloud NUL", 9163, 0, [](Session& s) { return s.GetMyStockCloud(); }, -2},
    };
    // One login serves all rows. Each row writes only its own byte, so later rows see the bytes
    // earlier rows left elsewhere.
    login(LoginRecord());
    for (const auto& c : cases) {
        *byteAt(c.offset) = c.byte;
        EXPECT_EQ(c.get(session()), c.expect) << c.name;
    }
    // The user type and the user grade are different fields.
    *byteAt(227) = '3';
    *byteAt(96) = '8';
    // Offset 227 serves both GetUserType and GetClientGrade. GetUserGrade reads offset 96, so the
    // two grades come from different bytes.
    EXPECT_EQ(session().GetClientGrade(), 3);
    EXPECT_EQ(session().GetUserGrade(), 8);
}

// Each setter must write exactly one byte, with the stated mapping, and change nothing else in the
// block.
TEST_F(ProfileTest, OneCharacterSettersStoreTheirByte) {
    struct Case {
        const char* name;
        uint32_t offset;
        std::function<int32_t(Session&)> set;  // the setter's result, 0 for none
        int32_t result;
        uint8_t stored;
    };
    // Wraps a setter that returns nothing so it fits the table's int-returning shape. Its result
    // column is therefore 0.
    auto none = [](std::function<void(Session&)> f) {
        return [f](Session& s) {
            f(s);
            return 0;
        };
    };
    // SetBankType stores 'Y' for any nonzero value, and SetAutoJumun stores '1' only for 1.
    // SetAccountCloud keeps 1, -1 and -2 but turns 5 into '0'. SetMyStockCloud has no 'E', so -2
    // also becomes '0'.
    const Case cases[] = {
        {"SetUserType 3", 227, [](Session& s) { return s.SetUserType(3); }, 1, '3'},
        {"SetUserGrade 9", 96, [](Session& s) { return s.SetUserGrade(9); }, 1, '9'},
        {"SetBankType 2", 113, [](Session& s) { return s.SetBankType(2); }, 1, 'Y'},
        {"SetBankType 0", 113, [](Session& s) { return s.SetBankType(0); }, 1, 'N'},
        {"SetAutoJumun 1", 241, [](Session& s) { return s.SetAutoJumun(1); }, 1, '1'},
        {"SetAutoJumun 2", 241, [](Session& s) { return s.SetAutoJumun(2); }, 1, '0'},
        {"SetPinPadTerm 1", 1273, none([](Session& s) { s.SetPinPadTerm(1); }), 0, 'Y'},
        {"SetPinPadTerm 2", 1273, none([](Session& s) { s.SetPinPadTerm(2); }), 0, 'N'},
        {"SetUserOverseaLoginStatus", 1624,
         none([](Session& s) { s.SetUserOverseaLoginStatus('\xB0'); }), 0, 0xB0},
        {"SetAccountCloud 1", 9162, none([](Session& s) { s.SetAccountCloud(1); }), 0, '1'},
        {"SetAccountCloud -1", 9162, none([](Session& s) { s.SetAccountCloud(-1); }), 0, '_'},
        {"SetAccountCloud -2", 9162, none([](Session& s) { s.SetAccountCloud(-2); }), 0, 'E'},
        {"SetAccountCloud 5", 9162, none([](Session& s) { s.SetAccountCloud(5); }), 0, '0'},
        {"SetMyStockCloud 1", 9163, none([](Session& s) { s.SetMyStockCloud(1); }), 0, '1'},
        {"SetMyStockCloud -1", 9163, none([](Session& s) { s.SetMyStockCloud(-1); }), 0, '_'},
        {"SetMyStockCloud -2", 9163, none([](Session& s) { s.SetMyStockCloud(-2); }), 0, '0'},
    };
    login(LoginRecord());
    for (const auto& c : cases) {
        *byteAt(c.offset) = '#';
        // The expected image is the whole block with only the target byte replaced. The setter's
        // byte is then checked, and so is the untouched rest.
        std::vector<uint8_t> expect(session().block(), session().block() + L::kBlockSize);
        expect[c.offset] = c.stored;
        EXPECT_EQ(c.set(session()), c.result) << c.name;
        EXPECT_EQ(session().block()[c.offset], c.stored) << c.name;
        EXPECT_TRUE(std::equal(expect.begin(), expect.end(), session().block()))
            << c.name << ": other bytes changed";
    }
    // An unknown mode is stored as '0' and read back as 0, so a value like 5 does not survive a
    // round trip.
    session().SetAccountCloud(5);
    EXPECT_EQ(session().GetAccountCloud(), 0);
}

TEST_F(ProfileTest, IntegerSettersTakeTheExtremesOfTheirArgument) {
    // The digit fields store the low byte of '0' + n; the other fields map
    // every value outside their few meaningful ones to their default byte.
    // Built with the undefined-behaviour sanitizer this also checks that no
    // value overflows a signed integer.
    struct Case {
        const char* name;
        uint32_t offset;
        std::function<void(Session&, int32_t)> set;
        std::function<uint8_t(int32_t)> stored;
    };
    // The sum is taken in unsigned arithmetic so that the test's own expectation cannot overflow.
    // For example, 207 gives 0x30 + 0xCF = 0xFF, and 208 wraps to 0x00.
    auto digit = [](int32_t n) { return static_cast<uint8_t>(0x30u + static_cast<uint32_t>(n)); };
    const Case cases[] = {
        {"SetUserType", 227, [](Session& s, int32_t n) { s.SetUserType(n); }, digit},
        {"SetUserGrade", 96, [](Session& s, int32_t n) { s.SetUserGrade(n); }, digit},
        {"SetBankType", 113, [](Session& s, int32_t n) { s.SetBankType(n); },
         [](int32_t n) -> uint8_t { return n != 0 ? 'Y' : 'N'; }},
        {"SetAutoJumun", 241, [](Session& s, int32_t n) { s.SetAutoJumun(n); },
         [](int32_t n) -> uint8_t { return n == 1 ? '1' : '0'; }},
        {"SetPinPadTerm", 1273, [](Session& s, int32_t n) { s.SetPinPadTerm(n); },
         [](int32_t n) -> uint8_t { return n == 1 ? 'Y' : 'N'; }},
        {"SetAccountCloud", 9162, [](Session& s, int32_t n) { s.SetAccountCloud(n); },
         [](int32_t n) -> uint8_t {
             return n == 1 ? '1' : n == -1 ? '_' : n == -2 ? 'E' : '0';
         }},
        {"SetMyStockCloud", 9163, [](Session& s, int32_t n) { s.SetMyStockCloud(n); },
         [](int32_t n) -> uint8_t { return n == 1    ? '1'
                                           : n == -1 ? '_'
                                                     : '0'; }},
    };
    // These values straddle the wrap points of the digit formula: -48 gives byte 0, -49 gives
    // 0xFF, and 207/208 and 255/256 sit on either side of a low-byte rollover.
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -49, -48,           -1,       0, 1, 9, 207,
                              208,       255,           256, INT32_MAX - 1, INT32_MAX};
    login(LoginRecord());
    for (const auto& c : cases) {
        for (int32_t v : values) {
            *byteAt(c.offset) = '#';
            c.set(session(), v);
            EXPECT_EQ(session().block()[c.offset], c.stored(v)) << c.name << "(" << v << ")";
        }
    }
    // The process-wide flags hold any value, the extremes included.
    const std::pair<void (Session::*)(int32_t), int32_t (Session::*)()> flags[] = {
        {&Session::SetHTS, &Session::IsHTS},
        {&Session::SetSMART, &Session::IsSMART},
        {&Session::SetSystemType, &Session::GetSystemType},
        {&Session::SetModalState, &Session::IsInModalState},
        {&Session::SetPbprState, &Session::GetPbprState},
        {&Session::SetAgreementSmitOrder, &Session::IsAgreementSmitOrder},
        {&Session::SetCtiSystemFlag, &Session::IsCtiSystem},
        {&Session::SetIsMoto, &Session::GetIsMoto},
    };
    // These flags store the int32 as given, with no mapping, so both extremes read back unchanged.
    for (const auto& [set, get] : flags) {
        for (int32_t v : {INT32_MIN, INT32_MAX}) {
            (session().*set)(v);
            EXPECT_EQ((session().*get)(), v);
        }
    }
    // Digits read back as the stored character minus '0'.
    session().SetUserType(INT32_MAX);  // 0x30 + 0x7FFFFFFF: low byte 0x2F
    EXPECT_EQ(session().block()[227], 0x2F);
    session().SetUserGrade(INT32_MIN);  // low byte 0x30: '0'
    // 0x30 + 0x80000000 = 0x80000030, whose low byte is 0x30, so the grade reads back as 0.
    EXPECT_EQ(session().GetUserGrade(), 0);
}

// Kinds 1 to 4 select the four etc blocks. Each is copied at its full width into a buffer of
// exactly that size, with no terminator written.
TEST_F(ProfileTest, EtcInfoBlocksAreCopiedWholeWithoutTerminator) {
    const FieldSpec blocks[] = {L::kEtcInfo1, L::kEtcInfo2, L::kEtcInfo3, L::kEtcInfo4};
    LoginRecord r;
    for (int i = 0; i < 4; ++i) r.setText(blocks[i], fullText(blocks[i].width, i));
    login(r);
    for (int kind = 1; kind <= 4; ++kind) {
        const FieldSpec f = blocks[kind - 1];
        ExactBuffer buf(f.width);
        session().GetLoginEtcInfo(buf.data(), kind);
        EXPECT_EQ(buf.first(f.width), fullText(f.width, kind - 1)) << "kind " << kind;
    }
    // Kinds outside 1 to 4, negatives included, leave the whole buffer as 'Q'.
    for (int kind : {0, 5, -1}) {
        ExactBuffer buf(16);
        session().GetLoginEtcInfo(buf.data(), kind);
        EXPECT_EQ(buf.first(16), std::string(16, 'Q')) << "kind " << kind;
    }
}

// SystemType starts at 1 and every other flag at 0. Each flag then takes a positive and a negative
// value in turn.
TEST_F(ProfileTest, ProcessWideFlagsHoldAnyValueBeforeAndAfterIntake) {
    struct Flag {
        const char* name;
        int32_t (Session::*get)();
        void (Session::*set)(int32_t);
        int32_t initial;
    };
    const Flag flags[] = {
        {"HTS", &Session::IsHTS, &Session::SetHTS, 0},
        {"SMART", &Session::IsSMART, &Session::SetSMART, 0},
        {"SystemType", &Session::GetSystemType, &Session::SetSystemType, 1},
        {"ModalState", &Session::IsInModalState, &Session::SetModalState, 0},
        {"PbprState", &Session::GetPbprState, &Session::SetPbprState, 0},
        {"AgreementSmitOrder", &Session::IsAgreementSmitOrder, &Session::SetAgreementSmitOrder, 0},
        {"CtiSystem", &Session::IsCtiSystem, &Session::SetCtiSystemFlag, 0},
        {"Moto", &Session::GetIsMoto, &Session::SetIsMoto, 0},
    };
    // The staff check starts at 0.
    EXPECT_EQ(session().IsStaffUser(), 0);
    for (const auto& f : flags) {
        EXPECT_EQ((session().*f.get)(), f.initial) << f.name;
        (session().*f.set)(7);
        EXPECT_EQ((session().*f.get)(), 7) << f.name;
        (session().*f.set)(-5);
        EXPECT_EQ((session().*f.get)(), -5) << f.name;
    }
    // Each flag is its own state.
    for (size_t i = 0; i < std::size(flags); ++i)
        (session().*flags[i].set)(static_cast<int32_t>(100 + i));
    for (size_t i = 0; i < std::size(flags); ++i)
        EXPECT_EQ((session().*flags[i].get)(), static_cast<int32_t>(100 + i)) << flags[i].name;
}

TEST_F(ProfileTest, LikeSearchIsRecordedInTheFileStartUpReads) {
    // Start-up reads "<run>\User\EnvSet.ini"; the setter writes
    // "<run>\User\Envset.ini": the same file on a case-blind file system,
    // here found in a "user" folder.
    install.write("user/EnvSet.ini", "[LINKDATA]\r\nTRACE=1\r\n");
    // Setting the mode also writes ITEMCODE/LIKESEARCH into the start-up file, alongside its
    // existing sections.
    session().SetIsLikeSearch(1);
    EXPECT_EQ(session().GetIsLikeSearch(), 1);
    // The path is built with a lower-case "user" folder to match the folder the test created.
    const std::string envSet = std::string(session().runPath()) + "\\user\\EnvSet.ini";
    char value[8] = {};
    // The default is empty, so a key that was never written leaves value empty and fails the
    // check.
    platform.iniGetString("ITEMCODE", "LIKESEARCH", "", value, sizeof value, envSet.c_str());
    EXPECT_STREQ(value, "1");

    // Only 1 is written as "1". Any other mode, 2 here, is written as "0", while the getter still
    // returns 2.
    session().SetIsLikeSearch(2);
    EXPECT_EQ(session().GetIsLikeSearch(), 2);
    platform.iniGetString("ITEMCODE", "LIKESEARCH", "", value, sizeof value, envSet.c_str());
    EXPECT_STREQ(value, "0");

    // One file, not a second one in a "User" folder beside "user" (which
    // a case-blind file system cannot have anyway); the names are compared
    // without case, as Windows may give a replaced file the spelling it was
    // written under. The trace key is still there and start-up reads it.
    auto lower = [](std::vector<std::string> names) {
        for (auto& n : names)
            std::transform(n.begin(), n.end(), n.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
        return names;
    };
    // The root holds just the one folder, and that folder holds just the one file: the setter
    // rewrote it instead of creating a copy.
    EXPECT_EQ(lower(install.list()), std::vector<std::string>{"user"});
    EXPECT_EQ(lower(install.list("user")), std::vector<std::string>{"envset.ini"});
    // Logging in makes start-up read the same file. Trace 1 shows the LINKDATA section survived
    // the setter's rewrite.
    login(LoginRecord());
    EXPECT_EQ(session().flags().trace, 1);
    EXPECT_EQ(session().GetIsLikeSearch(), 2);  // never read back from the file
}

// A text kept in the session itself rather than in the block. max is the most characters kept.
struct PathMember {
    const char* name;
    int32_t (Session::*set)(const char*);
    int32_t (Session::*get)(char*, uint32_t);
    uint32_t max;
};
// Both paths keep up to 259 characters and the overseas quote text up to 32.
const PathMember kPathMembers[] = {
    {"RunPath", &Session::SetRunPath, &Session::GetRunPath, 259},
    {"CommonPath", &Session::SetCommonPath, &Session::GetCommonPath, 259},
    {"OverseaSiseInq", &Session::SetOverseaSiseInq, &Session::GetOverseaSiseInq, 32},
};

// A text 20 characters over the limit is stored cut to max. A getter with ample room returns
// exactly max and a terminated string.
TEST_F(ProfileTest, PathsAndQuoteTextKeepAtMostTheirLimit) {
    for (const auto& m : kPathMembers) {
        const std::string longText = fullText(m.max + 20, 3);
        EXPECT_EQ((session().*m.set)(longText.c_str()), 1) << m.name;
        std::vector<char> out(m.max + 40, 0);
        EXPECT_EQ((session().*m.get)(out.data(), static_cast<uint32_t>(out.size())),
                  static_cast<int32_t>(m.max))
            << m.name;
        EXPECT_EQ(std::string(out.data()), longText.substr(0, m.max)) << m.name;

        // A shorter text replaces the whole of the longer one.
        EXPECT_EQ((session().*m.set)("C:\\abc"), 1) << m.name;
        // Filling with 'Q' first means the string compare only passes if the getter wrote the
        // terminator after the 6 characters.
        std::fill(out.begin(), out.end(), 'Q');
        EXPECT_EQ((session().*m.get)(out.data(), static_cast<uint32_t>(out.size())), 6) << m.name;
        EXPECT_EQ(std::string(out.data()), "C:\\abc") << m.name;
    }
}

// Unlike the block fields, these getters always save one byte for a terminator.
TEST_F(ProfileTest, PathGettersCopySizeMinusOneAndEndTheText) {
    const std::string text = "D:\\client";  // 9 characters
    for (const auto& m : kPathMembers) {
        (session().*m.set)(text.c_str());
        for (uint32_t size = 0; size <= text.size() + 2; ++size) {
            ExactBuffer buf(size);
            // n is size - 1, capped at the text length. With size 5, "D:\c" is copied and buf[4]
            // is NUL, for a count of 4. Size 0 gives 0 and is not inspected.
            const uint32_t n =
                size == 0
                    ? 0
                    : (size - 1 < text.size() ? size - 1 : static_cast<uint32_t>(text.size()));
            EXPECT_EQ((session().*m.get)(buf.data(), size), static_cast<int32_t>(n))
                << m.name << " size " << size;
            if (size > 0) {
                EXPECT_EQ(buf.first(n), text.substr(0, n)) << m.name;
                EXPECT_EQ(buf[n], '\0') << m.name << " size " << size;
            }
        }
    }
}

// These getters set the first size bytes of the buffer to zero before they
// copy, however far that reaches past the text's own field: a caller that
// sends the whole buffer on finds nothing behind the text but zeros.
TEST_F(ProfileTest, ClearingGettersZeroAllSizeBytesBeforeTheCopy) {
    // The hashed order password lives in the block, so it needs a login. The three texts set next
    // live in the session.
    login(LoginRecord().setText(L::kHashOrderPassword, "h4sh"));
    session().SetRunPath("C:\\run");
    session().SetCommonPath("C:\\common");
    session().SetOverseaSiseInq("NYSE");
    struct Case {
        const char* name;
        Getter get;
        std::string text;
        // The path and quote getters reserve a byte for the terminator. The password getter can
        // fill all size bytes.
        uint32_t terminator;  // 1: at most size - 1 bytes of text, 0: at most size
    };
    const Case cases[] = {
        {"GetRunPath", &Session::GetRunPath, "C:\\run", 1},
        {"GetCommonPath", &Session::GetCommonPath, "C:\\common", 1},
        {"GetOverseaSiseInq", &Session::GetOverseaSiseInq, "NYSE", 1},
        {"GetHashOrderPassword", &Session::GetHashOrderPassword, "h4sh", 0},
    };
    // Everything past size keeps its '#' fill, which shows exactly how far the getter wrote.
    constexpr uint32_t kBuffer = 700;  // beyond every field and its terminator
    for (const auto& c : cases) {
        // The sizes include values on both sides of the 32 and 259 limits from kPathMembers, and
        // the full buffer size.
        for (uint32_t size : {0u, 1u, 3u, 33u, 34u, 45u, 46u, 260u, 261u, 699u, 700u}) {
            std::vector<char> buf(kBuffer, '#');
            // For example, GetRunPath with size 3 has room 2, so n is 2 ("C:"). Size 0 leaves room
            // 0 for every case.
            const uint32_t room = size < c.terminator ? 0 : size - c.terminator;
            const uint32_t n = std::min(static_cast<uint32_t>(c.text.size()), room);
            EXPECT_EQ((session().*c.get)(buf.data(), size), static_cast<int32_t>(n))
                << c.name << " size " << size;
            const std::string got(buf.data(), kBuffer);
            EXPECT_EQ(got.substr(0, n), c.text.substr(0, n)) << c.name << " size " << size;
            // Bytes from n up to size must be zero. When size is the whole buffer, no non-zero
            // byte may follow the text at all, hence npos.
            const size_t zerosEnd = size < kBuffer ? size : std::string::npos;
            EXPECT_EQ(got.find_first_not_of('\0', n), zerosEnd)
                << c.name << " size " << size << ": zeros to the size";
            // Nothing at or past size is touched, however short the text.
            EXPECT_EQ(got.find_first_not_of('#', size), std::string::npos)
                << c.name << " size " << size;
        }
        // A null buffer returns 0 even with a non-zero size.
        EXPECT_EQ((session().*c.get)(nullptr, 64), 0) << c.name;
    }
}

// Paths and quote text are stored in the session, not the block, so they can be set before any
// intake.
TEST_F(ProfileTest, PathsWorkBeforeIntakeAndTheOlderIntakeClearsThem) {
    ASSERT_FALSE(session().hasBlock());
    EXPECT_EQ(session().SetCommonPath("C:\\common"), 1);
    EXPECT_EQ(session().SetOverseaSiseInq("NYSE"), 1);
    std::vector<char> out(64, 0);
    EXPECT_EQ(session().GetCommonPath(out.data(), 64), 9);
    // The older intake entry point, not the V2 one, is used here. It leaves both paths empty.
    ASSERT_EQ(module->intake.SetSharedMemData(LoginRecord().data()), 1);
    EXPECT_EQ(session().GetRunPath(out.data(), 64), 0);
    EXPECT_EQ(session().GetCommonPath(out.data(), 64), 0);
    EXPECT_EQ(session().GetOverseaSiseInq(out.data(), 64), 4);  // not a path: kept
}

}  // namespace
}  // namespace trellis::test
