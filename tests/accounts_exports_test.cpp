// The account exports through the built library's C boundary: every one is
// there, reaches the process-wide module, and null pointers do nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/loaded_library.h"

namespace {

using trellis::test::ExportName;

// Each test works on the built library through LibraryTest, and fn() turns a name from
// TRELLIS_EXPORTED into a callable export.
class AccountsExportsTest : public trellis::test::LibraryTest {};

TEST_F(AccountsExportsTest, RegisterAndQuery) {
    auto removeAll = fn(TRELLIS_EXPORTED(RemoveAllAccount));
    auto add = fn(TRELLIS_EXPORTED(AddAccount));
    auto addWithName = fn(TRELLIS_EXPORTED(AddAccountWithName));
    auto addTrust = fn(TRELLIS_EXPORTED(AddTrustAccount));
    auto addEx = fn(TRELLIS_EXPORTED(AddAccountEx));
    auto count = fn(TRELLIS_EXPORTED(GetAccountCount));
    auto countTotal = fn(TRELLIS_EXPORTED(GetAccountCountTotal));
    auto byIndex = fn(TRELLIS_EXPORTED(GetAccountByIndex));
    auto name = fn(TRELLIS_EXPORTED(GetAccountName));
    auto password = fn(TRELLIS_EXPORTED(GetAccountPassword));
    auto tradeType = fn(TRELLIS_EXPORTED(GetAccTotalTradeType));
    auto isTrust = fn(TRELLIS_EXPORTED(IsTrustAccount));
    auto block = fn(TRELLIS_EXPORTED(GetAccounts));
    auto move = fn(TRELLIS_EXPORTED(MoveAccountToIndex));
    auto remove = fn(TRELLIS_EXPORTED(DeleteAccount));

    // Clearing first makes the counts below start from zero, whatever earlier use left in the
    // process-wide module.
    EXPECT_EQ(removeAll(), 1);
    EXPECT_EQ(addWithName("11111111111", "pw1", "First"), 1);
    EXPECT_EQ(add("22222222222", "pw2"), 1);
    EXPECT_EQ(addTrust("33333333333", "pw3", "Trust"), 1);
    // An empty password is accepted, and the last argument '5' is the trade type read back below.
    EXPECT_EQ(addEx("44444444444", "", "Ex", "004", "0101", '5'), 1);
    EXPECT_EQ(countTotal(), 4);
    // The trust account counts alike here, in the total and in the plain count.
    EXPECT_EQ(count(), 4);

    char out[128] = {};
    // Index 1 is the second account added, so registration order is kept; the return is the copied
    // length, the 11 digits.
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
    // Deleting one account lowers the total from 4 to 3, and removeAll then brings it to 0.
    EXPECT_EQ(remove("22222222222"), 1);
    EXPECT_EQ(countTotal(), 3);
    EXPECT_EQ(removeAll(), 1);
    EXPECT_EQ(countTotal(), 0);
}

TEST_F(AccountsExportsTest, NullPointersDoNothing) {
    fn(TRELLIS_EXPORTED(RemoveAllAccount))();
    // One account is registered so the null calls below have a list to leave alone; the total of 1
    // checked further down shows that none of them added or removed one.
    fn(TRELLIS_EXPORTED(AddAccount))("11111111111", "");

    // Exports of one kind in a table typed by its first entry.
    const ExportName<decltype(&::GetAccountName)> copyOuts[] = {
        TRELLIS_EXPORTED(GetAccountName),     TRELLIS_EXPORTED(GetAccountPassword),
        TRELLIS_EXPORTED(GetAccProductCode),  TRELLIS_EXPORTED(GetAccProductName),
        TRELLIS_EXPORTED(GetAccBranchCode),   TRELLIS_EXPORTED(GetAccBranchName),
        TRELLIS_EXPORTED(GetAccountNickName), TRELLIS_EXPORTED(GetOrbAccount)};
    char out[64] = {};
    for (const auto& n : copyOuts) {
        auto get = fn(n);
        // Copy-out getters answer -1 for a null account number or a null buffer; n.name names the
        // export that failed.
        EXPECT_EQ(get(nullptr, out, sizeof out), -1) << n.name;
        EXPECT_EQ(get("11111111111", nullptr, sizeof out), -1) << n.name;
    }
    const ExportName<decltype(&::IsTrustAccount)> predicates[] = {
        TRELLIS_EXPORTED(IsTrustAccount), TRELLIS_EXPORTED(GetUseAccount),
        TRELLIS_EXPORTED(IsCellPhoneAccount), TRELLIS_EXPORTED(DeleteAccount)};
    // DeleteAccount shares the predicates' type, and all of them answer 0 for a null account.
    for (const auto& n : predicates) EXPECT_EQ(fn(n)(nullptr), 0) << n.name;
    const ExportName<decltype(&::GetAccounts)> blocks[] = {TRELLIS_EXPORTED(GetAccounts),
                                                           TRELLIS_EXPORTED(GetAccountsWithTrust),
                                                           TRELLIS_EXPORTED(GetAccountsAll)};
    // Block copiers answer 0 for a null buffer even when given a size of 100.
    for (const auto& n : blocks) EXPECT_EQ(fn(n)(nullptr, 100), 0) << n.name;

    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetAccTotalTradeType))(nullptr), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetAccountByIndex))(0, nullptr, 10), -1);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetAccountByIndexTotal))(0, nullptr, 10), -1);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(SetAccountNickName))("11111111111", nullptr, 5), -1);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(MoveAccountToIndex))(nullptr, 0), -1);
    // ~0u is the largest unsigned value, and a null account still gives 0 with it.
    EXPECT_EQ(fn(TRELLIS_EXPORTED(IsSupportedAgreementAccount))(nullptr, ~0u), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(AddAccount))(nullptr, ""), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(AddAccountEmpl))(nullptr, "", "", "", "", ""), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(AddAccountWithName))(nullptr, "", ""), 0);
    // Each add here gets one null among otherwise empty texts and must answer 0.
    EXPECT_EQ(fn(TRELLIS_EXPORTED(AddAccountEx))("1", "", "", nullptr, "", 0), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(AddTrustAccount2))("1", nullptr, ""), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(AddTrustAccount3))("1", "", "", "", nullptr, 0), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetIntAccountInfo))(nullptr), 0);
    // These return nothing, so only the absence of a crash is checked.
    fn(TRELLIS_EXPORTED(AddIntAccount))(nullptr);
    fn(TRELLIS_EXPORTED(SetUseAccount))(nullptr, 0);
    fn(TRELLIS_EXPORTED(SortAccountHistoryOrder))(nullptr);
    fn(TRELLIS_EXPORTED(SetAccountListInfoPath))(nullptr);
    // Still the single account from the start: no null call changed the list.
    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetAccountCountTotal))(), 1);

    // Safe before any intake and without a list file.
    fn(TRELLIS_EXPORTED(ListingUserAccounts))();
    fn(TRELLIS_EXPORTED(SaveUserAccounts))();
    EXPECT_EQ(fn(TRELLIS_EXPORTED(HasOrbAccount))(), 0);
    EXPECT_EQ(fn(TRELLIS_EXPORTED(HasCellPhoneAccount))(), 0);
    // With no list file the fixed account list answers -1.
    EXPECT_EQ(fn(TRELLIS_EXPORTED(GetFixedAccountList))(out, sizeof out), -1);
    // This export is only looked up, not called; its presence in the library is what is checked.
    EXPECT_NE(library_.fn(TRELLIS_EXPORTED(SaveCurrentAccountsList)), nullptr);
    // Empties the process-wide module again.
    fn(TRELLIS_EXPORTED(RemoveAllAccount))();
}

}  // namespace
