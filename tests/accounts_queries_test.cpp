// Account queries: look-up by number, the copy-out rule, counts and indexes in
// both modes, nicknames, moves, marks and the account blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/texts.h"
#include "support/accounts_fixture.h"
#include "support/session_buffers.h"

namespace trellis::test {
namespace {

// Fixture for the query tests: loadThree also writes the product and branch name files, so that
// the name look-ups resolve code 001 and branch 0101 to text, and arg gives a number followed by
// its NUL.
class AccountQueries : public AccountsTest {
protected:
    // K, L, M with names, passwords and product data.
    void loadThree() {
        install.write("system/productName.ini", "[PRODUCT_LIST]\r\n001=Securities\r\n");
        install.write("system/BranchName.ini", "[BRANCH_LIST]\r\n0101=Head office\r\n");
        LoginRecord rec;
        const std::string numbers[] = {kK, kL, kM};
        for (int i = 0; i < 3; ++i) {
            LoginAccount a;
            a.accountNo = numbers[i];
            // The index suffix tells which record answered: M, the third, gives pw2, Name2, Nick2
            // and orb account 77777777772.
            a.password = "pw" + std::to_string(i);
            a.name = "Name" + std::to_string(i);
            a.nickName = "Nick" + std::to_string(i);
            a.orbAccount = "7777777777" + std::to_string(i);
            a.productCode = "001";
            a.branchCode = "0101";
            // Only K gets marks, so GetAccTotalTradeType later returns '1' for K and 0 for L,
            // whose marks are empty.
            a.marks = i == 0 ? "000010" : "";  // K: trade kind 1
            rec.addAccount(a);
        }
        load(rec);
    }
    // The account argument as callers pass it: the number and a NUL.
    static std::string arg(const std::string& n) { return n + std::string(1, '\0'); }
};

// A look-up by number matches only when the argument holds the eleven digits and then a NUL; any
// mismatch returns -1 and leaves the output alone.
TEST_F(AccountQueries, LookUpNeedsTheNumberAndItsNul) {
    loadThree();
    char out[64] = {};
    EXPECT_EQ(accounts().GetAccountName(kL.c_str(), out, sizeof out), 5);
    EXPECT_STREQ(out, "Name1");
    // Eleven digits followed by a byte other than NUL match nothing.
    const char noNul[12] = {'2', '2', '2', '2', '2', '2', '2', '2', '2', '2', '2', 'X'};
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(accounts().GetAccountName(noNul, out, sizeof out), -1);
    EXPECT_EQ(out[0], '\0');
    // A prefix of a number is another number.
    EXPECT_EQ(accounts().GetAccountName("2222222222", out, sizeof out), -1);
    // A null account or a null output buffer each give -1 before any copy.
    EXPECT_EQ(accounts().GetAccountName(nullptr, out, sizeof out), -1);
    EXPECT_EQ(accounts().GetAccountName(kL.c_str(), nullptr, 10), -1);
}

// The argument is taken as a 12-byte field and compared byte for byte with
// the stored number and the bytes behind its NUL, by every look-up by number.
// Each argument lies in a heap block of exactly its bytes, so that the
// sanitizer build reports a read past a shorter one: a shorter argument is
// read no further than its NUL when its text is not a stored number's.
TEST_F(AccountQueries, LookUpComparesTwelveBytesOfTheArgumentAsTheyAre) {
    // Each stored record carries cellPhone 'Y' and marks "1", so IsCellPhoneAccount and the
    // MARK126 agreement check return 1 exactly when the argument matched a record.
    LoginRecord rec;
    struct Stored {
        std::string number;  // the 11 bytes of the login entry
        std::string name;
    };
    const Stored stored[] = {
        {"20000000001", "Eleven"},
        {std::string("2000000000\0", 11), "Ten"},
        {std::string("300\0XYZWVUT", 11), "Tail"},  // bytes behind the NUL
    };
    for (const auto& st : stored) {
        LoginAccount a;
        a.accountNo = st.number;
        a.name = st.name;
        a.cellPhone = 'Y';
        a.marks = "1";
        rec.addAccount(a);
    }
    load(rec);

    struct Case {
        std::string argument;  // all the bytes the caller's buffer holds
        const char* name;      // of the record it matches, or null
    };
    // Worked case: "2000000000\0Z" has the same first 11 bytes as Ten's entry but its twelfth byte
    // 'Z' differs from the NUL stored behind the number, so GetAccountName finds nothing, while
    // the 11-byte agreement check below still returns 1.
    const Case cases[] = {
        {std::string("20000000001\0", 12), "Eleven"},
        {std::string("2000000000\0\0", 12), "Ten"},
        {std::string("2000000000\0Z", 12), nullptr},  // a byte behind the NUL differs
        {"20000000001Z", nullptr},                    // eleven bytes equal, not the twelfth
        {"200000000011", nullptr},
        {std::string("200000000\0", 10), nullptr},  // shorter and different: read to its NUL only
        {std::string("\0", 1), nullptr},
        {std::string("300\0XYZWVUT\0", 12), "Tail"},
        {std::string("300\0\0\0\0\0\0\0\0\0", 12), nullptr},
    };
    for (const auto& c : cases) {
        // The label stops at the first NUL within 12 bytes, so embedded NULs do not spill binary
        // bytes into the failure message.
        const std::string label =
            "\"" + std::string(c.argument.data(), boundedLength(c.argument.data(), 12)) + "\" (" +
            std::to_string(c.argument.size()) + " bytes)";
        // The buffer holds exactly the argument's bytes, so a look-up that reads past a shorter
        // argument is reported by the sanitizer build.
        ExactBuffer arg(static_cast<uint32_t>(c.argument.size()));
        std::memcpy(arg.data(), c.argument.data(), c.argument.size());
        char out[64] = {};
        const int32_t n = accounts().GetAccountName(arg.data(), out, sizeof out);
        if (c.name == nullptr) {
            EXPECT_EQ(n, -1) << label << " found " << out;
        } else {
            EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.name))) << label;
            EXPECT_STREQ(out, c.name) << label;
        }
        EXPECT_EQ(accounts().IsCellPhoneAccount(arg.data()), c.name != nullptr ? 1 : 0) << label;
        // Only the matched record should lose its use mark; the loop checks all three and then
        // sets each back to 1 by number plus NUL, so every case starts with all records in use.
        accounts().SetUseAccount(arg.data(), 0);
        for (const auto& st : stored) {
            const bool matched = c.name != nullptr && st.name == c.name;
            EXPECT_EQ(record(st.number.c_str()).useAccount, matched ? 0 : 1)
                << label << " " << st.name;
            accounts().SetUseAccount(std::string(st.number + '\0').c_str(), 1);
        }
    }

    // The agreement check compares the first 11 bytes the same way.
    const std::pair<std::string, int32_t> agreement[] = {
        {std::string("2000000000\0Z", 12), 1},         {"20000000001Z", 1},
        {std::string("300\0XYZWVUT\0", 12), 1},        {std::string("300\0XYZWVU\0\0", 12), 0},
        {std::string("300\0\0\0\0\0\0\0\0\0", 12), 0},
    };
    // 11 bytes are compared here: "300\0XYZWVU\0\0" differs from Tail's stored "300\0XYZWVUT" at
    // the eleventh byte and gives 0.
    for (const auto& [argument, expect] : agreement)
        EXPECT_EQ(
            accounts().IsSupportedAgreementAccount(argument.c_str(), TRELLIS_ACCOUNT_FLAG_MARK126),
            expect)
            << std::string(argument.data(), boundedLength(argument.data(), 12));
}

// Runs each copy-out getter through a member-function pointer against M, checking the returned
// length equals the copied text, and against a number that was never loaded.
TEST_F(AccountQueries, CopyOutOfEveryField) {
    loadThree();
    using Getter = int32_t (Accounts::*)(const char*, char*, uint32_t);
    struct Case {
        const char* name;
        Getter get;
        std::string expect;
    };
    const Case cases[] = {
        {"name", &Accounts::GetAccountName, "Name2"},
        {"password", &Accounts::GetAccountPassword, "pw2"},
        {"product code", &Accounts::GetAccProductCode, "001"},
        {"product name", &Accounts::GetAccProductName, "Securities"},
        {"branch code", &Accounts::GetAccBranchCode, "0101"},
        {"branch name", &Accounts::GetAccBranchName, "Head office"},
        {"nickname", &Accounts::GetAccountNickName, "Nick2"},
        {"orb account", &Accounts::GetOrbAccount, "77777777772"},
    };
    for (const auto& c : cases) {
        char out[100] = {};
        EXPECT_EQ((accounts().*c.get)(kM.c_str(), out, sizeof out),
                  static_cast<int32_t>(c.expect.size()))
            << c.name;
        EXPECT_EQ(std::string(out), c.expect) << c.name;
        EXPECT_EQ((accounts().*c.get)("44444444444", out, sizeof out), -1) << c.name;
    }
    // The trade type comes back as the mark byte itself, '1', and as 0 both for an account without
    // marks and for an unknown number.
    EXPECT_EQ(accounts().GetAccTotalTradeType(kK.c_str()), '1');
    EXPECT_EQ(accounts().GetAccTotalTradeType(kL.c_str()), 0);
    EXPECT_EQ(accounts().GetAccTotalTradeType("44444444444"), 0);
}

// The name field is copied at its full width and trailing blanks are cut: "Kim   " returns 3, a
// name of only blanks returns 0.
TEST_F(AccountQueries, CopyOutTrimsAndStaysWithinSizeAndWidth) {
    LoginRecord rec;
    LoginAccount a;
    a.accountNo = kK;
    a.name = "Kim   ";
    rec.addAccount(a);
    a.accountNo = kL;
    a.name = "    ";
    rec.addAccount(a);
    a.accountNo = kM;
    a.name = std::string(20, 'Z');
    rec.addAccount(a);
    load(rec);

    char out[100];
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(accounts().GetAccountName(kK.c_str(), out, sizeof out), 3);
    EXPECT_EQ(std::string(out), "Kim");
    std::memset(out, 'q', sizeof out);
    EXPECT_EQ(accounts().GetAccountName(kL.c_str(), out, sizeof out), 0);
    // With the blank name the whole 21-byte field is written as NULs and the byte after the width
    // keeps its 'q'.
    EXPECT_EQ(std::string(out, 21), std::string(21, '\0'));  // whole field copied and cleared
    EXPECT_EQ(out[21], 'q');                                 // nothing past the width

    // A buffer smaller than the field: min(size, width) bytes, no terminator
    // written at the bound, and the length never counts past it.
    std::memset(out, 'q', sizeof out);
    // Twenty Z's into a 5-byte buffer: five bytes copied, out[5] untouched, and the length stops
    // at 5 instead of 20.
    EXPECT_EQ(accounts().GetAccountName(kM.c_str(), out, 5), 5);
    EXPECT_EQ(std::string(out, 6), "ZZZZZq");
    std::memset(out, 'q', sizeof out);
    // Size 0 copies nothing and returns 0.
    EXPECT_EQ(accounts().GetAccountName(kM.c_str(), out, 0), 0);
    EXPECT_EQ(out[0], 'q');
}

// K's marks select the prefixed product name, L's do not; the prefix is six bytes, so K's name is
// 6 + 6 = 12 bytes.
TEST_F(AccountQueries, ProductNamePrefixForMark132) {
    LoginRecord rec;
    LoginAccount a;
    a.accountNo = kK;
    a.productCode = "001";
    a.marks = "0000101";  // trade kind 1 ("JX CMA") and mark 132
    rec.addAccount(a);
    a.accountNo = kL;
    a.marks = "00001";
    rec.addAccount(a);
    load(rec);

    const std::string prefix = texts::kAccProductPrefix100;
    ASSERT_EQ(prefix.size(), 6u);
    char out[64] = {};
    EXPECT_EQ(accounts().GetAccProductName(kK.c_str(), out, sizeof out), 12);
    EXPECT_EQ(std::string(out), prefix + "JX CMA");
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(accounts().GetAccProductName(kL.c_str(), out, sizeof out), 6);
    EXPECT_EQ(std::string(out), "JX CMA");

    // Small buffers: never a byte past size.
    struct Case {
        uint32_t size;
        std::string text;
    };
    // Each case pairs a buffer size with the bytes returned: size 4 gives four prefix bytes, size
    // 6 gives five, size 8 gives the prefix and "JX"; in every case out[size] stays 'q'.
    const Case cases[] = {{4, prefix.substr(0, 4)}, {6, prefix.substr(0, 5)}, {8, prefix + "JX"}};
    for (const auto& c : cases) {
        std::memset(out, 'q', sizeof out);
        const int32_t n = accounts().GetAccProductName(kK.c_str(), out, c.size);
        EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.text) << c.size;
        EXPECT_EQ(out[c.size], 'q') << c.size;
    }
}

// Outside HTS mode counts and indexes run over the whole account list; after SetHTS(1)
// GetAccountCount and GetAccountByIndex use the history list, which lacks L, while the Total
// variants keep the whole list.
TEST_F(AccountQueries, CountsAndIndexesFollowHtsMode) {
    loadThree();
    accounts().SetUseAccount(kL.c_str(), 0);
    accounts().ListingUserAccounts();  // L leaves the history list
    char out[16] = {};

    EXPECT_EQ(accounts().GetAccountCount(), 3);
    EXPECT_EQ(accounts().GetAccountCountTotal(), 3);
    EXPECT_EQ(accounts().GetAccountByIndex(1, out, sizeof out), 11);
    EXPECT_EQ(std::string(out), kL);

    module->session.SetHTS(1);
    EXPECT_EQ(accounts().GetAccountCount(), 2);
    EXPECT_EQ(accounts().GetAccountCountTotal(), 3);
    EXPECT_EQ(accounts().GetAccountByIndex(1, out, sizeof out), 11);
    EXPECT_EQ(std::string(out), kM);
    EXPECT_EQ(accounts().GetAccountByIndex(2, out, sizeof out), -1);  // past the history list
    EXPECT_EQ(accounts().GetAccountByIndexTotal(2, out, sizeof out), 11);
    EXPECT_EQ(std::string(out), kM);
    EXPECT_EQ(accounts().GetAccountByIndexTotal(1, out, sizeof out), 11);
    EXPECT_EQ(std::string(out), kL);

    // Negative and too large indexes give -1 in both variants.
    for (int32_t bad : {-1, 3, 1000}) {
        EXPECT_EQ(accounts().GetAccountByIndex(bad, out, sizeof out), -1) << bad;
        EXPECT_EQ(accounts().GetAccountByIndexTotal(bad, out, sizeof out), -1) << bad;
    }
    EXPECT_EQ(accounts().GetAccountByIndex(0, nullptr, 16), -1);
}

// Nothing loaded: every count is 0, every look-up -1, and the block getters leave the buffer
// unwritten.
TEST_F(AccountQueries, EmptyListsAndNoSession) {
    char out[64];
    std::memset(out, 'q', sizeof out);
    EXPECT_EQ(accounts().GetAccountCount(), 0);
    EXPECT_EQ(accounts().GetAccountByIndex(0, out, sizeof out), -1);
    EXPECT_EQ(accounts().GetAccounts(out, sizeof out), 0);
    EXPECT_EQ(accounts().GetAccountsAll(out, sizeof out), 0);
    EXPECT_EQ(accounts().GetAccountsWithTrust(out, sizeof out), 0);
    EXPECT_EQ(out[0], 'q');
    EXPECT_EQ(accounts().HasOrbAccount(), 0);
    EXPECT_EQ(accounts().HasCellPhoneAccount(), 0);
    EXPECT_EQ(accounts().GetIntAccountInfo(out), 0);
    EXPECT_EQ(accounts().MoveAccountToIndex(kK.c_str(), 0), -1);
    EXPECT_EQ(accounts().SetAccountNickName(kK.c_str(), "x", 2), -1);
}

TEST_F(AccountQueries, UseMarks) {
    loadThree();
    EXPECT_EQ(accounts().GetUseAccount(kK.c_str()), 1);
    accounts().SetUseAccount(kK.c_str(), 0);
    EXPECT_EQ(accounts().GetUseAccount(kK.c_str()), 0);
    // Any nonzero mark is stored as given (7) but GetUseAccount reports it as 1.
    accounts().SetUseAccount(kK.c_str(), 7);
    EXPECT_EQ(accounts().GetUseAccount(kK.c_str()), 1);
    EXPECT_EQ(record(kK).useAccount, 7);
    accounts().SetUseAccount("44444444444", 0);  // no match: nothing
    accounts().SetUseAccount(nullptr, 0);
    EXPECT_EQ(accounts().GetUseAccount("44444444444"), 0);
    // Changing the mark leaves the lists until the next rebuild.
    accounts().SetUseAccount(kL.c_str(), 0);
    EXPECT_EQ(historyOrder(), (std::vector<std::string>{kK, kL, kM}));
}

TEST_F(AccountQueries, SetAccountNickName) {
    loadThree();
    char out[64] = {};
    EXPECT_EQ(accounts().SetAccountNickName(kK.c_str(), "Mine", 5), 4);
    EXPECT_EQ(accounts().GetAccountNickName(kK.c_str(), out, sizeof out), 4);
    EXPECT_STREQ(out, "Mine");

    // A size that covers only part of the text: the old nickname's rest stays.
    EXPECT_EQ(accounts().SetAccountNickName(kL.c_str(), "AB", 2), 2);
    std::memset(out, 0, sizeof out);
    accounts().GetAccountNickName(kL.c_str(), out, sizeof out);
    EXPECT_STREQ(out, "ABck1");

    // Size 41 or more copies 41 bytes of the buffer; the text ends at its NUL.
    char text[64];
    std::memset(text, 'y', sizeof text);
    std::memcpy(text, "Short", 6);
    EXPECT_EQ(accounts().SetAccountNickName(kM.c_str(), text, sizeof text), 5);
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(accounts().GetAccountNickName(kM.c_str(), out, sizeof out), 5);
    EXPECT_EQ(std::string(record(kM).nickName + 6, 35), std::string(35, 'y'));

    // A long text fills the whole field without a terminator.
    const std::string longText(50, 'L');
    // The set call returns the text length 50, but the field holds only 41 bytes with no
    // terminator, so the getter returns 41.
    EXPECT_EQ(accounts().SetAccountNickName(kM.c_str(), longText.c_str(), 51), 50);
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(accounts().GetAccountNickName(kM.c_str(), out, sizeof out), 41);

    // Trailing blanks are cut in the field.
    EXPECT_EQ(accounts().SetAccountNickName(kK.c_str(), "Hi  ", 5), 4);
    EXPECT_EQ(std::string(record(kK).nickName), "Hi");

    EXPECT_EQ(accounts().SetAccountNickName("44444444444", "x", 2), -1);
    EXPECT_EQ(accounts().SetAccountNickName(kK.c_str(), nullptr, 2), -1);
    // The returned length never counts past the caller's size.
    const char unterminated[3] = {'a', 'b', 'c'};
    // Three bytes with no NUL: the length is bounded by the size argument, 3.
    EXPECT_EQ(accounts().SetAccountNickName(kK.c_str(), unterminated, 3), 3);
}

// Moving K to index 2 shifts L and M forward; valid targets are 0 to 2 for three accounts, and a
// refused move leaves the order as it was.
TEST_F(AccountQueries, MoveAccountToIndex) {
    loadThree();
    EXPECT_EQ(accounts().MoveAccountToIndex(kK.c_str(), 2), 0);
    EXPECT_EQ(accountOrder(), (std::vector<std::string>{kL, kM, kK}));
    EXPECT_EQ(accounts().MoveAccountToIndex(kK.c_str(), 0), 0);
    EXPECT_EQ(accountOrder(), (std::vector<std::string>{kK, kL, kM}));
    EXPECT_EQ(accounts().MoveAccountToIndex(kM.c_str(), 1), 0);
    EXPECT_EQ(accountOrder(), (std::vector<std::string>{kK, kM, kL}));
    for (int32_t bad : {3, -1, -100}) {
        EXPECT_EQ(accounts().MoveAccountToIndex(kK.c_str(), bad), -1) << bad;
        EXPECT_EQ(accountOrder(), (std::vector<std::string>{kK, kM, kL})) << bad;
    }
    EXPECT_EQ(accounts().MoveAccountToIndex("44444444444", 0), -1);
    EXPECT_EQ(accounts().MoveAccountToIndex(nullptr, 0), -1);
    // The history list is not touched.
    EXPECT_EQ(historyOrder(), (std::vector<std::string>{kK, kL, kM}));
}

// The login header's orb flag 'Y' alone makes HasOrbAccount return 1; K carries the cell-phone
// byte, L has marks but is not in use.
TEST_F(AccountQueries, MarksAndAgreementMasks) {
    LoginRecord rec;
    rec.setByte(layout::kOrbAccountFlag.offset, 'Y');
    LoginAccount a;
    a.accountNo = kK;
    a.marks = "1020000";
    a.cellPhone = 'Y';
    rec.addAccount(a);
    a = LoginAccount{};
    a.accountNo = kL;
    a.marks = "0000011";
    a.useMark = '0';  // not in use: not in the history list
    rec.addAccount(a);
    load(rec);

    EXPECT_EQ(accounts().HasOrbAccount(), 1);
    EXPECT_EQ(accounts().HasCellPhoneAccount(), 1);
    EXPECT_EQ(accounts().IsCellPhoneAccount(kK.c_str()), 1);
    EXPECT_EQ(accounts().IsCellPhoneAccount(kL.c_str()), 0);

    struct Case {
        std::string account;
        uint32_t mask;
        int32_t expect;
    };
    // A mask passes when any of its flags is set for the account: MARK127 with MARK128_2 gives 1
    // because of MARK128_2, and mask 0 never passes.
    const Case cases[] = {
        {kK, TRELLIS_ACCOUNT_FLAG_MARK126, 1},
        {kK, TRELLIS_ACCOUNT_FLAG_MARK128_2, 1},
        {kK, TRELLIS_ACCOUNT_FLAG_MARK128_1, 0},
        {kK, TRELLIS_ACCOUNT_FLAG_MARK127 | TRELLIS_ACCOUNT_FLAG_MARK128_2, 1},
        {kK, 0, 0},
        {kK + "9", TRELLIS_ACCOUNT_FLAG_MARK126, 1},  // only 11 bytes are compared
        {kK.substr(0, 10), TRELLIS_ACCOUNT_FLAG_MARK126, 0},
        {kL, TRELLIS_ACCOUNT_FLAG_MARK131, 0},  // not in the history list
    };
    for (const auto& c : cases)
        EXPECT_EQ(accounts().IsSupportedAgreementAccount(c.account.c_str(), c.mask), c.expect)
            << c.account << " " << std::hex << c.mask;
    EXPECT_EQ(accounts().IsSupportedAgreementAccount(nullptr, ~0u), 0);

    LoginRecord plain;
    // Loading a record without the flags and accounts resets both queries to 0.
    load(plain);
    EXPECT_EQ(accounts().HasOrbAccount(), 0);
    EXPECT_EQ(accounts().HasCellPhoneAccount(), 0);
}

// Each block entry is 31 bytes: the 11-digit number and the name in 20 NUL-padded bytes. With size
// 4*31+1 = 125, three entries fill 93 bytes, blanks fill up to size-1 and byte 124 is NUL.
TEST_F(AccountQueries, AccountBlocksHaveFixedPositions) {
    loadThree();
    accounts().AddTrustAccount("44444444444", "", "Trust");
    char out[200];
    std::memset(out, 'q', sizeof out);
    const int32_t size = 4 * 31 + 1;
    EXPECT_EQ(accounts().GetAccounts(out, size), 3);
    std::string expect = kK + "Name0" + std::string(15, '\0') + kL + "Name1" +
                         std::string(15, '\0') + kM + "Name2" + std::string(15, '\0') +
                         std::string(31, ' ') + std::string(1, '\0');
    EXPECT_EQ(std::string(out, static_cast<size_t>(size)), expect);
    EXPECT_EQ(out[size], 'q');

    std::memset(out, 'q', sizeof out);
    // GetAccounts leaves the trust account out; GetAccountsAll and GetAccountsWithTrust include it
    // as the fourth block at offset 93.
    EXPECT_EQ(accounts().GetAccountsAll(out, size), 4);
    EXPECT_EQ(std::string(out + 93, 31), "44444444444Trust" + std::string(15, '\0'));
    EXPECT_EQ(out[124], '\0');
    EXPECT_EQ(accounts().GetAccountsWithTrust(out, size), 4);

    // Each block getter logs its own name once per call.
    EXPECT_EQ(platform.debugLines,
              (std::vector<std::string>{"GetAccounts", "GetAccountsAll", "GetAccountsWithTrust"}));
}

TEST_F(AccountQueries, AccountBlockSizes) {
    loadThree();
    struct Case {
        int32_t size;
        int32_t entries;
    };
    // Entries fit while 31 per entry plus one terminator byte stay within size: 31 gives 0, 32
    // gives 1, 62 gives 1, 63 gives 2, 94 gives 3.
    const Case cases[] = {{31, 0}, {32, 1}, {62, 1}, {63, 2}, {94, 3}, {1, 0}};
    for (const auto& c : cases) {
        char out[128];
        std::memset(out, 'q', sizeof out);
        EXPECT_EQ(accounts().GetAccountsAll(out, c.size), c.entries) << c.size;
        // The bytes after the last entry are blanks up to the final NUL at size-1, and nothing is
        // written at out[size].
        const size_t used = 31 * static_cast<size_t>(c.entries);
        EXPECT_EQ(std::string(out + used, static_cast<size_t>(c.size) - used - 1),
                  std::string(static_cast<size_t>(c.size) - used - 1, ' '))
            << c.size;
        EXPECT_EQ(out[c.size - 1], '\0') << c.size;
        EXPECT_EQ(out[c.size], 'q') << c.size;
    }
    // Sizes below 1 write nothing.
    for (int32_t bad : {0, -1, -64}) {
        char out[8];
        std::memset(out, 'q', sizeof out);
        EXPECT_EQ(accounts().GetAccountsAll(out, bad), 0) << bad;
        EXPECT_EQ(accounts().GetAccounts(out, bad), 0) << bad;
        EXPECT_EQ(std::string(out, 8), std::string(8, 'q')) << bad;
    }
    EXPECT_EQ(accounts().GetAccountsAll(nullptr, 100), 0);
}

// K is taken out of the history before the trust account is added; the rebuild adds the trust
// account to the history. In HTS mode GetAccounts gives L and M, WithTrust appends the trust block
// at offset 62, and GetAccountsAll still counts all four.
TEST_F(AccountQueries, AccountBlocksInHtsModeUseTheHistoryList) {
    loadThree();
    accounts().SetUseAccount(kK.c_str(), 0);
    accounts().ListingUserAccounts();
    accounts().AddTrustAccount("44444444444", "", "Trust");  // rebuild puts it in the history
    module->session.SetHTS(1);
    char out[200] = {};
    EXPECT_EQ(accounts().GetAccounts(out, sizeof out), 2);
    EXPECT_EQ(std::string(out, 11), kL);
    EXPECT_EQ(std::string(out + 31, 11), kM);
    EXPECT_EQ(accounts().GetAccountsWithTrust(out, sizeof out), 3);
    EXPECT_EQ(std::string(out + 62, 11), "44444444444");
    EXPECT_EQ(accounts().GetAccountsAll(out, sizeof out), 4);
}

}  // namespace
}  // namespace trellis::test
