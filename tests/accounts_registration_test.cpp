// Account registration: bringing accounts forward, the add exports with their
// duplicate rules and product names, deletion and the internal-account list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/texts.h"
#include "support/accounts_fixture.h"

namespace trellis::test {
namespace {

using Numbers = std::vector<std::string>;
// This number is held by none of the loaded records, so tests use it when they need an account
// that is new to the lists.
const std::string kN = "44444444444";

// The set-up writes names for products 001, 002 and 004 and for branch 0101, so every add that
// looks names up finds them.
class AccountRegistration : public AccountsTest {
protected:
    void SetUp() override {
        install.write("system/productName.ini",
                      "[PRODUCT_LIST]\r\n001=Securities\r\n002=Futures\r\n004=Fund\r\n");
        install.write("system/BranchName.ini", "[BRANCH_LIST]\r\n0101=Head office\r\n");
    }
    // Writes IsFixedOrder under CONFIGINFO. In HTS mode, the value 1 makes AddAccount reorder the
    // account list, and any other value makes it reorder the history list.
    void setFixedOrder(int v) {
        install.write("user/EnvSet.ini",
                      "[CONFIGINFO]\r\nIsFixedOrder=" + std::to_string(v) + "\r\n");
    }
    // Joins the three-byte count text and the whole 55-byte area of five 11-byte entries with '|'.
    // One comparison then covers the count, the entries and the NUL tail.
    std::string intArea() {
        const uint8_t* b = module->session.field(layout::kIntAccountCount);
        const uint8_t* a = module->session.field(layout::kIntAccounts);
        return std::string(reinterpret_cast<const char*>(b), 3) + "|" +
               std::string(reinterpret_cast<const char*>(a), 55);
    }
};

TEST_F(AccountRegistration, AddAccountBringsForwardOrRegistersInFront) {
    load(recordWith({kK, kL, kM}));
    // A number already held moves to the front and the call returns 1. The record's stored fields,
    // password included, stay as they were loaded.
    EXPECT_EQ(accounts().AddAccount(kM.c_str(), "ignored"), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kM, kK, kL}));
    char out[64] = {};
    EXPECT_EQ(accounts().GetAccountPassword(kM.c_str(), out, sizeof out), 0);  // fields unchanged

    EXPECT_EQ(accounts().AddAccount(kN.c_str(), "secret"), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kN, kM, kK, kL}));
    // The new record keeps its password, and the call returns the password's length, 6.
    EXPECT_EQ(accounts().GetAccountPassword(kN.c_str(), out, sizeof out), 6);
    EXPECT_STREQ(out, "secret");
    // No rebuild: the history and fixed lists do not know the new account yet.
    EXPECT_EQ(historyOrder(), (Numbers{kK, kL, kM}));
    EXPECT_EQ(fixedOrder(), (Numbers{kK, kL, kM}));

    // A number longer than 11 bytes is never a duplicate: it is registered
    // anew, cut to 11 bytes.
    EXPECT_EQ(accounts().AddAccount((kK + "9").c_str(), ""), 1);
    // kK now appears twice, because the number cut from 12 bytes went in front as a separate
    // record.
    EXPECT_EQ(accountOrder(), (Numbers{kK, kN, kM, kK, kL}));

    // A null number or a null password is refused with 0 and adds nothing, so the count stays at
    // the five records above.
    EXPECT_EQ(accounts().AddAccount(nullptr, ""), 0);
    EXPECT_EQ(accounts().AddAccount(kK.c_str(), nullptr), 0);
    EXPECT_EQ(accounts().GetAccountCountTotal(), 5);
}

TEST_F(AccountRegistration, AddAccountInHtsModeWorksOnTheHistoryList) {
    load(recordWith({kK, kL, kM}));
    // In HTS mode AddAccount moves the entry within the history list and leaves the account list
    // alone. GetAccountByIndex then reads from the history list, as index 0 returning kM shows.
    module->session.SetHTS(1);
    EXPECT_EQ(accounts().AddAccount(kM.c_str(), ""), 1);
    EXPECT_EQ(historyOrder(), (Numbers{kM, kK, kL}));
    EXPECT_EQ(accountOrder(), (Numbers{kK, kL, kM}));
    char out[16] = {};
    accounts().GetAccountByIndex(0, out, sizeof out);
    EXPECT_EQ(std::string(out), kM);

    // A number not in the history list: nothing changes, never a new record.
    EXPECT_EQ(accounts().AddAccount(kN.c_str(), ""), 1);
    // The call above returned 1 even though nothing was added.
    EXPECT_EQ(accounts().GetAccountCountTotal(), 3);
    EXPECT_EQ(historyOrder(), (Numbers{kM, kK, kL}));
}

TEST_F(AccountRegistration, AddAccountInHtsModeWithFixedOrderReordersTheAccountList) {
    load(recordWith({kK, kL, kM}));
    module->session.SetHTS(1);
    setFixedOrder(1);
    // With IsFixedOrder=1 the account list is reordered instead. GetAccountByIndex(0) still
    // returns kK, the head of the untouched history list.
    EXPECT_EQ(accounts().AddAccount(kL.c_str(), ""), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK, kM}));
    EXPECT_EQ(historyOrder(), (Numbers{kK, kL, kM}));
    char out[16] = {};
    accounts().GetAccountByIndex(0, out, sizeof out);
    EXPECT_EQ(std::string(out), kK);

    setFixedOrder(2);  // any other value: the history list
    // The new file content takes effect on this call without another load.
    EXPECT_EQ(accounts().AddAccount(kM.c_str(), ""), 1);
    EXPECT_EQ(historyOrder(), (Numbers{kM, kK, kL}));
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK, kM}));
}

TEST_F(AccountRegistration, AddAccountEmplReplacesADuplicate) {
    LoginRecord rec;
    for (const auto& n : {kK, kL}) {
        LoginAccount a;
        a.accountNo = n;
        a.password = "pw";
        a.nickName = "nick";
        rec.addAccount(a);
    }
    load(rec);
    // AddAccountEmpl drops the existing record for the number and registers a fresh one in front,
    // so the password and nickname set at load are gone.
    EXPECT_EQ(accounts().AddAccountEmpl(kL.c_str(), "Staff", "004", "Own name", "0202", "Branch"),
              1);
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK}));
    const AccountRecord& r = record(kL);
    EXPECT_EQ(std::string(r.password), "");
    EXPECT_EQ(std::string(r.nickName), "");
    EXPECT_EQ(std::string(r.accountName), "Staff");
    EXPECT_EQ(std::string(r.productCode), "004");
    EXPECT_EQ(std::string(r.productName), "Own name");  // no file look-up, no table
    EXPECT_EQ(std::string(r.branchCode), "0202");
    EXPECT_EQ(std::string(r.branchName), "Branch");
    // The old record left the fixed and history lists with it.
    EXPECT_EQ(historyOrder(), (Numbers{kK}));
    EXPECT_EQ(fixedOrder(), (Numbers{kK}));

    module->session.SetHTS(1);
    // In HTS mode the call still returns 1 but adds no record. A null name returns 0.
    EXPECT_EQ(accounts().AddAccountEmpl(kN.c_str(), "", "", "", "", ""), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK}));
    EXPECT_EQ(accounts().AddAccountEmpl(kN.c_str(), nullptr, "", "", "", ""), 0);
}

TEST_F(AccountRegistration, AddAccountWithNameRebuilds) {
    load(recordWith({kK, kL}));
    // AddAccountWithName inserts the account in front and then rebuilds, so the history list sees
    // the new account at once, unlike with AddAccount.
    EXPECT_EQ(accounts().AddAccountWithName(kN.c_str(), "pw", "New one"), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kN, kK, kL}));
    EXPECT_EQ(historyOrder(), (Numbers{kN, kK, kL}));
    EXPECT_EQ(std::string(record(kN).accountName), "New one");

    module->session.SetHTS(1);  // makes no difference
    EXPECT_EQ(accounts().AddAccountWithName(kL.c_str(), "other", "Other"), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kL, kN, kK}));
    EXPECT_EQ(historyOrder(), (Numbers{kL, kN, kK}));
    EXPECT_EQ(std::string(record(kL).accountName), "N222");  // a duplicate keeps its fields
}

TEST_F(AccountRegistration, AddAccountExAndAddTrustAccount3ProductNames) {
    struct Case {
        std::string product;
        char kind;
        std::string exName;
        std::string trustName;
        char trustType;  // AddAccountEx always stores the kind
        bool trustKindBit;
    };
    // Each row compares the two adds for one product and kind. AddAccountEx uses a fixed name only
    // for 004 with '2', '3' or '1' and for 001 with '1', and keeps the file name for '8'.
    // AddTrustAccount3 also takes the gold name for '8'. Trust records always carry the trust
    // flag, plus TRADE_KIND_1 only for listed pairs, so 002 with '1' gets no kind bit and a trade
    // type of 0.
    const Case cases[] = {
        {"004", '8', "Fund", texts::kAccProductGold, '8', false},
        {"001", '8', "Securities", texts::kAccProductGold, '8', false},
        {"004", '2', texts::kAccProductBeneficiary, texts::kAccProductBeneficiary, '2', false},
        {"004", '3', texts::kAccProductTrust, texts::kAccProductTrust, '3', false},
        {"001", '1', texts::kAccProductJxCma, texts::kAccProductJxCma, '1', true},
        {"004", '1', texts::kAccProductJxCma, texts::kAccProductJxCma, '1', true},
        {"002", '2', "Futures", "Futures", 0, false},
        {"002", '1', "Futures", "Futures", 0, false},
    };
    for (const auto& c : cases) {
        // Each row starts from an empty list, so record(kK) and record(kL) find only this row's
        // records.
        accounts().RemoveAllAccount();
        EXPECT_EQ(
            accounts().AddAccountEx(kK.c_str(), "pw", "Ex", c.product.c_str(), "0101", c.kind), 1);
        const AccountRecord& ex = record(kK);
        EXPECT_EQ(std::string(ex.productName), c.exName) << c.product << c.kind;
        EXPECT_EQ(ex.totalTradeType, c.kind) << c.product << c.kind;
        EXPECT_EQ(ex.flags, 0u) << c.product << c.kind;
        EXPECT_EQ(std::string(ex.branchName), "Head office");

        // The 14-byte fifth argument supplies two fields: the branch code is its first 4 bytes and
        // the orb account number its first 11 bytes, as the checks below show.
        EXPECT_EQ(accounts().AddTrustAccount3(kL.c_str(), "pw", "Trust", c.product.c_str(),
                                              "01019876543210", c.kind),
                  1);
        const AccountRecord& tr = record(kL);
        EXPECT_EQ(std::string(tr.productName), c.trustName) << c.product << c.kind;
        EXPECT_EQ(tr.totalTradeType, c.trustType) << c.product << c.kind;
        const uint32_t flags =
            TRELLIS_ACCOUNT_FLAG_TRUST | (c.trustKindBit ? TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1 : 0);
        EXPECT_EQ(tr.flags, flags) << c.product << c.kind;
        EXPECT_EQ(std::string(tr.branchCode), "0101");
        EXPECT_EQ(std::string(tr.orbAccountNo), "01019876543");
        EXPECT_EQ(std::string(tr.branchName), "Head office");
        EXPECT_EQ(accountOrder(), (Numbers{kK, kL}));  // trust accounts go last
    }
    // The low byte of kind counts.
    accounts().RemoveAllAccount();
    // 0x7700 + '2' is 0x7732, and only the low byte, '2', is stored.
    accounts().AddAccountEx(kK.c_str(), "", "", "004", "", 0x7700 + '2');
    EXPECT_EQ(record(kK).totalTradeType, '2');
}

TEST_F(AccountRegistration, AddAccountExWithADuplicateMovesItForward) {
    load(recordWith({kK, kL}));
    // A duplicate moves to the front of both lists, but its product name and trade type are not
    // updated from the arguments.
    EXPECT_EQ(accounts().AddAccountEx(kL.c_str(), "pw", "Changed", "004", "0101", '2'), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK}));
    EXPECT_EQ(historyOrder(), (Numbers{kL, kK}));
    EXPECT_EQ(std::string(record(kL).productName), "");
    EXPECT_EQ(record(kL).totalTradeType, 0);
}

TEST_F(AccountRegistration, AddTrustAccountMarksOrAppends) {
    load(recordWith({kK, kL, kM}));
    // Marking an existing record as a trust account leaves its place in the list and its name
    // unchanged.
    EXPECT_EQ(accounts().AddTrustAccount(kK.c_str(), "x", "y"), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kK, kL, kM}));
    EXPECT_EQ(accounts().IsTrustAccount(kK.c_str()), 1);
    EXPECT_EQ(std::string(record(kK).accountName), "N111");
    char out[200] = {};
    // GetAccounts leaves out the trust account: it reports 2 accounts, and the list begins with
    // kL.
    EXPECT_EQ(accounts().GetAccounts(out, sizeof out), 2);
    EXPECT_EQ(std::string(out, 11), kL);

    // A new trust account is appended at the end of both lists, with the given name.
    EXPECT_EQ(accounts().AddTrustAccount2(kN.c_str(), "pw", "Trust two"), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kK, kL, kM, kN}));
    EXPECT_EQ(historyOrder(), (Numbers{kK, kL, kM, kN}));
    EXPECT_EQ(accounts().IsTrustAccount(kN.c_str()), 1);
    EXPECT_EQ(accounts().IsTrustAccount(kL.c_str()), 0);
    EXPECT_EQ(accounts().IsTrustAccount("55555555555"), 0);
    EXPECT_EQ(std::string(record(kN).accountName), "Trust two");

    // A duplicate of AddTrustAccount3 is only marked.
    accounts().AddTrustAccount3(kL.c_str(), "", "", "004", "0101", '2');
    EXPECT_EQ(accounts().IsTrustAccount(kL.c_str()), 1);
    EXPECT_EQ(std::string(record(kL).productName), "");
    EXPECT_EQ(accounts().AddTrustAccount(nullptr, "", ""), 0);
}

TEST_F(AccountRegistration, DeleteAndRemoveAll) {
    load(recordWith({kK, kL, kM}));
    // Deletion takes the record out of the account, history and fixed lists together.
    EXPECT_EQ(accounts().DeleteAccount(kL.c_str()), 1);
    EXPECT_EQ(accountOrder(), (Numbers{kK, kM}));
    EXPECT_EQ(historyOrder(), (Numbers{kK, kM}));
    EXPECT_EQ(fixedOrder(), (Numbers{kK, kM}));
    EXPECT_EQ(accounts().DeleteAccount(kL.c_str()), 0);
    EXPECT_EQ(accounts().DeleteAccount((kK + "9").c_str()), 0);  // twelve bytes compared
    EXPECT_EQ(accounts().DeleteAccount(nullptr), 0);
    EXPECT_EQ(accountOrder(), (Numbers{kK, kM}));

    // RemoveAllAccount clears all three lists and returns 1 even when nothing is left to remove.
    EXPECT_EQ(accounts().RemoveAllAccount(), 1);
    EXPECT_EQ(accounts().GetAccountCountTotal(), 0);
    EXPECT_TRUE(historyOrder().empty());
    EXPECT_TRUE(fixedOrder().empty());
    EXPECT_EQ(accounts().RemoveAllAccount(), 1);
}

TEST_F(AccountRegistration, InternalAccountList) {
    struct Case {
        std::string count;
        std::string entries;
        std::string remove;
        std::string expect;  // count | 55-byte area
    };
    const std::string z11(11, '\0');
    // AddIntAccount takes the number out of the internal area, moves later entries forward,
    // zero-fills the freed tail and rewrites the count. Both copies of kK are removed, giving
    // "000". With count "009" only five entries are read, and removing kK from both ends leaves
    // kL, kM, kN and "003".
    const Case cases[] = {
        {"003", kK + kL + kM, kL, "002|" + kK + kM + z11 + z11 + z11},
        {"003", kK + kL + kM, kN, "003|" + kK + kL + kM + z11 + z11},
        {"002", kK + kK, kK, "000|" + std::string(55, '\0')},
        {"001", kK, kL, "000|" + std::string(55, '\0')},
        {"000", "", kK, "000|" + std::string(55, '\0')},
        // A count above five reads the five entries that fit.
        {"009", kK + kL + kM + kN + kK, kK, "003|" + kL + kM + kN + z11 + z11},
    };
    for (const auto& c : cases) {
        LoginRecord rec;
        // The count and the entries go in as raw text, so counts that disagree with the entries
        // can be tried.
        rec.setText(layout::kIntAccountCount, c.count);
        rec.setText(layout::kIntAccounts, c.entries);
        load(rec);
        accounts().AddIntAccount(c.remove.c_str());
        EXPECT_EQ(intArea(), c.expect) << c.count << " " << c.remove;
        // The byte behind the area (the count) and before it are not touched.
        EXPECT_EQ(module->session.field(layout::kIntAccounts)[-1], 0) << c.count;
    }
}

TEST_F(AccountRegistration, GetIntAccountInfoCopiesAtMostFiveEntries) {
    LoginRecord rec;
    rec.setText(layout::kIntAccountCount, "002");
    rec.setText(layout::kIntAccounts, kK + kL);
    load(rec);
    char out[80];
    std::memset(out, 'q', sizeof out);
    // Only count × 11 bytes are copied, with no terminator: two entries fill 22 bytes, and byte 22
    // keeps its 'q'.
    EXPECT_EQ(accounts().GetIntAccountInfo(out), 2);
    EXPECT_EQ(std::string(out, 23), kK + kL + "q");

    // A count of 777 is capped at five, so 55 bytes are copied and byte 55 is left as it was.
    rec.setText(layout::kIntAccountCount, "777");
    rec.setText(layout::kIntAccounts, kK + kL + kM + kN + kK);
    load(rec);
    std::memset(out, 'q', sizeof out);
    EXPECT_EQ(accounts().GetIntAccountInfo(out), 5);
    EXPECT_EQ(std::string(out, 56), kK + kL + kM + kN + kK + "q");
    // A null buffer returns 0.
    EXPECT_EQ(accounts().GetIntAccountInfo(nullptr), 0);
}

TEST_F(AccountRegistration, InternalAccountsBeforeAnyIntake) {
    accounts().AddIntAccount(kK.c_str());  // no session block: nothing happens
    char out[60] = {};
    // Without a session block there is nothing to report, and neither call creates a block.
    EXPECT_EQ(accounts().GetIntAccountInfo(out), 0);
    EXPECT_FALSE(module->session.hasBlock());
}

}  // namespace
}  // namespace trellis::test
