// The account exports through the built library's C boundary: every one is
// there, reaches the process-wide module, and null pointers do nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/loaded_library.h"

namespace {

using Text = const char*;

class AccountsExportsTest : public trellis::test::LibraryTest {};

TEST_F(AccountsExportsTest, RegisterAndQuery) {
    auto removeAll = fn<int32_t (*)()>("RemoveAllAccount");
    auto add = fn<int32_t (*)(Text, Text)>("AddAccount");
    auto addWithName = fn<int32_t (*)(Text, Text, Text)>("AddAccountWithName");
    auto addTrust = fn<int32_t (*)(Text, Text, Text)>("AddTrustAccount");
    auto addEx = fn<int32_t (*)(Text, Text, Text, Text, Text, int32_t)>("AddAccountEx");
    auto count = fn<int32_t (*)()>("GetAccountCount");
    auto countTotal = fn<int32_t (*)()>("GetAccountCountTotal");
    auto byIndex = fn<int32_t (*)(int32_t, char*, int32_t)>("GetAccountByIndex");
    auto name = fn<int32_t (*)(Text, char*, uint32_t)>("GetAccountName");
    auto password = fn<int32_t (*)(Text, char*, uint32_t)>("GetAccountPassword");
    auto tradeType = fn<char (*)(Text)>("GetAccTotalTradeType");
    auto isTrust = fn<int32_t (*)(Text)>("IsTrustAccount");
    auto block = fn<int32_t (*)(char*, int32_t)>("GetAccounts");
    auto move = fn<int32_t (*)(Text, int32_t)>("MoveAccountToIndex");
    auto remove = fn<int32_t (*)(Text)>("DeleteAccount");

    EXPECT_EQ(removeAll(), 1);
    EXPECT_EQ(addWithName("11111111111", "pw1", "First"), 1);
    EXPECT_EQ(add("22222222222", "pw2"), 1);
    EXPECT_EQ(addTrust("33333333333", "pw3", "Trust"), 1);
    EXPECT_EQ(addEx("44444444444", "", "Ex", "004", "0101", '5'), 1);
    EXPECT_EQ(countTotal(), 4);
    EXPECT_EQ(count(), 4);

    char out[128] = {};
    EXPECT_EQ(byIndex(1, out, sizeof out), 11);
    EXPECT_STREQ(out, "22222222222");
    EXPECT_EQ(name("11111111111", out, sizeof out), 5);
    EXPECT_STREQ(out, "First");
    EXPECT_EQ(password("22222222222", out, sizeof out), 3);
    EXPECT_STREQ(out, "pw2");
    EXPECT_EQ(tradeType("44444444444"), '5');
    EXPECT_EQ(isTrust("33333333333"), 1);
    EXPECT_EQ(block(out, sizeof out), 3);
    EXPECT_EQ(move("11111111111", 3), 0);
    EXPECT_EQ(remove("22222222222"), 1);
    EXPECT_EQ(countTotal(), 3);
    EXPECT_EQ(removeAll(), 1);
    EXPECT_EQ(countTotal(), 0);
}

TEST_F(AccountsExportsTest, NullPointersDoNothing) {
    fn<int32_t (*)()>("RemoveAllAccount")();
    fn<int32_t (*)(Text, Text)>("AddAccount")("11111111111", "");

    const char* copyOuts[] = {"GetAccountName",     "GetAccountPassword", "GetAccProductCode",
                              "GetAccProductName",  "GetAccBranchCode",   "GetAccBranchName",
                              "GetAccountNickName", "GetOrbAccount"};
    char out[64] = {};
    for (const char* n : copyOuts) {
        auto get = fn<int32_t (*)(Text, char*, uint32_t)>(n);
        EXPECT_EQ(get(nullptr, out, sizeof out), -1) << n;
        EXPECT_EQ(get("11111111111", nullptr, sizeof out), -1) << n;
    }
    const char* predicates[] = {"IsTrustAccount", "GetUseAccount", "IsCellPhoneAccount",
                                "DeleteAccount"};
    for (const char* n : predicates) EXPECT_EQ(fn<int32_t (*)(Text)>(n)(nullptr), 0) << n;
    const char* blocks[] = {"GetAccounts", "GetAccountsWithTrust", "GetAccountsAll"};
    for (const char* n : blocks)
        EXPECT_EQ(fn<int32_t (*)(char*, int32_t)>(n)(nullptr, 100), 0) << n;

    EXPECT_EQ(fn<char (*)(Text)>("GetAccTotalTradeType")(nullptr), 0);
    EXPECT_EQ(fn<int32_t (*)(int32_t, char*, int32_t)>("GetAccountByIndex")(0, nullptr, 10), -1);
    EXPECT_EQ(fn<int32_t (*)(int32_t, char*, uint32_t)>("GetAccountByIndexTotal")(0, nullptr, 10),
              -1);
    EXPECT_EQ(
        fn<int32_t (*)(Text, Text, uint32_t)>("SetAccountNickName")("11111111111", nullptr, 5), -1);
    EXPECT_EQ(fn<int32_t (*)(Text, int32_t)>("MoveAccountToIndex")(nullptr, 0), -1);
    EXPECT_EQ(fn<int32_t (*)(Text, uint32_t)>("IsSupportedAgreementAccount")(nullptr, ~0u), 0);
    EXPECT_EQ(fn<int32_t (*)(Text, Text)>("AddAccount")(nullptr, ""), 0);
    EXPECT_EQ(fn<int32_t (*)(Text, Text, Text, Text, Text, Text)>("AddAccountEmpl")(nullptr, "", "",
                                                                                    "", "", ""),
              0);
    EXPECT_EQ(fn<int32_t (*)(Text, Text, Text)>("AddAccountWithName")(nullptr, "", ""), 0);
    EXPECT_EQ(fn<int32_t (*)(Text, Text, Text, Text, Text, int32_t)>("AddAccountEx")(
                  "1", "", "", nullptr, "", 0),
              0);
    EXPECT_EQ(fn<int32_t (*)(Text, Text, Text)>("AddTrustAccount2")("1", nullptr, ""), 0);
    EXPECT_EQ(fn<int32_t (*)(Text, Text, Text, Text, Text, int32_t)>("AddTrustAccount3")(
                  "1", "", "", "", nullptr, 0),
              0);
    EXPECT_EQ(fn<int32_t (*)(char*)>("GetIntAccountInfo")(nullptr), 0);
    fn<void (*)(Text)>("AddIntAccount")(nullptr);
    fn<void (*)(Text, int32_t)>("SetUseAccount")(nullptr, 0);
    fn<void (*)(void*)>("SortAccountHistoryOrder")(nullptr);
    fn<void (*)(Text)>("SetAccountListInfoPath")(nullptr);
    EXPECT_EQ(fn<int32_t (*)()>("GetAccountCountTotal")(), 1);

    // Safe before any intake and without a list file.
    fn<void (*)()>("ListingUserAccounts")();
    fn<void (*)()>("SaveUserAccounts")();
    EXPECT_EQ(fn<int32_t (*)()>("HasOrbAccount")(), 0);
    EXPECT_EQ(fn<int32_t (*)()>("HasCellPhoneAccount")(), 0);
    EXPECT_EQ(fn<int32_t (*)(char*, int32_t)>("GetFixedAccountList")(out, sizeof out), -1);
    EXPECT_NE(library_.fn<void (*)()>("SaveCurrentAccountsList"), nullptr);
    fn<int32_t (*)()>("RemoveAllAccount")();
}

}  // namespace
