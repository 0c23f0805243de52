// Account persistence: ordering and marking from the account list file, the
// rebuild of the fixed and history lists, SaveUserAccounts,
// SaveCurrentAccountsList and GetFixedAccountList, with real INI files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/texts.h"
#include "support/accounts_fixture.h"

namespace trellis::test {
namespace {

using Numbers = std::vector<std::string>;
const std::string kN = "44444444444";

class AccountPersistence : public AccountsTest {
protected:
    void listFile(const std::string& text) {
        useListFile();
        install.write(kListFile, text);
    }
    // K, L, M in the given cloud mode, the list file already in place.
    void loadKLM(char cloud = '0', char unusedK = '\0') {
        LoginRecord rec;
        rec.setByte(layout::kAccountCloud.offset, static_cast<uint8_t>(cloud));
        for (const auto& n : {kK, kL, kM}) {
            LoginAccount a;
            a.accountNo = n;
            if (n == kK) a.useMark = unusedK;
            rec.addAccount(a);
        }
        load(rec);
    }
    std::vector<int32_t> places(const Numbers& numbers) {
        std::vector<int32_t> v;
        for (const auto& n : numbers) v.push_back(record(n).historyOrder);
        return v;
    }
};

TEST_F(AccountPersistence, OrderByUseHistory) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=" + kL +
             "\r\n01=" + kK + "\r\n[ACCOUNT_FIXED_LIST]\r\n00=" + kM + "\r\n");
    loadKLM('0', '0');  // K comes unused from the login
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK, kM}));
    EXPECT_EQ(places({kL, kK, kM}), (std::vector<int32_t>{0, 1, 99}));
    EXPECT_EQ(record(kK).useAccount, 1);  // listed accounts are marked in use
    EXPECT_EQ(historyOrder(), (Numbers{kL, kK, kM}));
    EXPECT_EQ(fixedOrder(), (Numbers{kL, kK, kM}));
}

TEST_F(AccountPersistence, CloudModeMinus1KeepsTheLoginUseMarks) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=" + kL +
             "\r\n01=" + kK + "\r\n");
    loadKLM('_', '0');
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK, kM}));
    EXPECT_EQ(record(kK).useAccount, 0);
    EXPECT_EQ(historyOrder(), (Numbers{kL, kM}));
}

TEST_F(AccountPersistence, FixedOrderWithHistoryPlacesFromTheUseHistory) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=0\r\n[ACCOUNT_FIXED_LIST]\r\n00=" + kM +
             "\r\n[ACCOUNT_LIST]\r\n00=" + kK + "\r\n");
    loadKLM();
    EXPECT_EQ(accountOrder(), (Numbers{kM, kK, kL}));
    EXPECT_EQ(places({kM, kK, kL}), (std::vector<int32_t>{99, 0, 99}));
    EXPECT_EQ(historyOrder(), (Numbers{kK, kM, kL}));
    EXPECT_EQ(fixedOrder(), (Numbers{kM, kK, kL}));
}

TEST_F(AccountPersistence, FixedOrderDetails) {
    // A missing "SaveAccountHistory" counts as 0; a fixed entry without its
    // use-history twin leaves the places alone; a value matches the first
    // number it begins with; a value naming no account is skipped.
    listFile("[ACCOUNT_FIXED_LIST]\r\n00=3333\r\n01=99999999999\r\n02=" + kK + "\r\n");
    loadKLM();
    EXPECT_EQ(accountOrder(), (Numbers{kM, kL, kK}));
    EXPECT_EQ(places({kK, kL, kM}), (std::vector<int32_t>{99, 99, 99}));
    EXPECT_EQ(historyOrder(), (Numbers{kM, kL, kK}));

    // With another value than 0 or 1 the fixed order counts but not the history.
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=2\r\n[ACCOUNT_FIXED_LIST]\r\n00=" + kL +
             "\r\n[ACCOUNT_LIST]\r\n00=" + kM + "\r\n");
    loadKLM();
    EXPECT_EQ(accountOrder(), (Numbers{kL, kK, kM}));
    EXPECT_EQ(places({kK, kL, kM}), (std::vector<int32_t>{99, 99, 99}));
}

TEST_F(AccountPersistence, FixedOrderReadsTheUseHistoryOnlyWhereAFixedKeyHoldsAValue) {
    // K, L, M as the login gives them. A fixed key that is missing or empty
    // passes over its position whole: its use-history twin gives no place.
    struct Case {
        std::string file;
        char unusedK;  // '0': K comes unused from the login
        Numbers order;
        std::vector<int32_t> places;  // of K, L, M
        Numbers history;
    };
    const std::string fixedL = "[ACCOUNT_FIXED_LIST]\r\n00=" + kL + "\r\n";
    const Case cases[] = {
        // Only the first position holds a fixed key; M's place at 01 is not read.
        {fixedL + "[ACCOUNT_LIST]\r\n01=" + kM + "\r\n",
         '\0',
         {kL, kK, kM},
         {99, 99, 99},
         {kL, kK, kM}},
        // No fixed section at all: the use history changes nothing.
        {"[ACCOUNT_LIST]\r\n00=" + kM + "\r\n", '\0', {kK, kL, kM}, {99, 99, 99}, {kK, kL, kM}},
        {"[ACCOUNTINFO]\r\nSaveAccountHistory=0\r\n[ACCOUNT_LIST]\r\n00=" + kM + "\r\n",
         '\0',
         {kK, kL, kM},
         {99, 99, 99},
         {kK, kL, kM}},
        // An empty fixed key counts as missing.
        {"[ACCOUNT_FIXED_LIST]\r\n00=\r\n[ACCOUNT_LIST]\r\n00=" + kM + "\r\n",
         '\0',
         {kK, kL, kM},
         {99, 99, 99},
         {kK, kL, kM}},
        // The twin of a fixed key that holds a value is read.
        {fixedL + "[ACCOUNT_LIST]\r\n00=" + kM + "\r\n",
         '\0',
         {kL, kK, kM},
         {99, 99, 0},
         {kM, kL, kK}},
        // ... even when that value names no account.
        {"[ACCOUNT_FIXED_LIST]\r\n00=99999999999\r\n[ACCOUNT_LIST]\r\n00=" + kM + "\r\n",
         '\0',
         {kK, kL, kM},
         {99, 99, 0},
         {kM, kK, kL}},
        // A gap in the fixed keys: 01 is passed over, 02 reads its twin.
        {"[ACCOUNT_FIXED_LIST]\r\n00=" + kL + "\r\n02=" + kK + "\r\n[ACCOUNT_LIST]\r\n01=" + kK +
             "\r\n02=" + kM + "\r\n",
         '\0',
         {kL, kM, kK},
         {99, 99, 2},
         {kM, kL, kK}},
        // A use-history key at a passed-over position marks nothing in use.
        {fixedL + "[ACCOUNT_LIST]\r\n01=" + kK + "\r\n", '0', {kL, kK, kM}, {99, 99, 99}, {kL, kM}},
        // Ordered by the use history, an empty position is passed over too.
        {"[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n01=" + kM + "\r\n",
         '\0',
         {kK, kM, kL},
         {99, 99, 1},
         {kM, kK, kL}},
        // ... and the fixed order is not read then.
        {"[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n" + fixedL,
         '\0',
         {kK, kL, kM},
         {99, 99, 99},
         {kK, kL, kM}},
    };
    for (const auto& c : cases) {
        listFile(c.file);
        loadKLM('0', c.unusedK);
        EXPECT_EQ(accountOrder(), c.order) << c.file;
        EXPECT_EQ(places({kK, kL, kM}), c.places) << c.file;
        EXPECT_EQ(historyOrder(), c.history) << c.file;
    }
}

TEST_F(AccountPersistence, KeysPastNinetyNineArePlainDecimal) {
    useListFile();
    load(recordWith({}));
    std::vector<std::string> numbers;
    for (int i = 0; i < 101; ++i) numbers.push_back(std::to_string(20000000000LL + i));
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
        accounts().AddAccount(it->c_str(), "");
    install.write(kListFile,
                  "[ACCOUNT_FIXED_LIST]\r\n05=" + numbers[100] + "\r\n100=" + numbers[50] + "\r\n");
    accounts().ListingUserAccounts();
    const Numbers order = accountOrder();
    ASSERT_EQ(order.size(), 101u);
    EXPECT_EQ(order[5], numbers[100]);
    EXPECT_EQ(order[100], numbers[50]);
}

TEST_F(AccountPersistence, UnusedAccountsLeaveTheLists) {
    struct Case {
        std::string section;
        Numbers history;
    };
    const Case cases[] = {
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=" + kL + "\r\n", {kK, kM}},
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=0\r\n00=" + kL + "\r\n", {kK, kL, kM}},
        {"[UNUSED_ACCOUNT_LIST]\r\n00=" + kL + "\r\n", {kK, kL, kM}},
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=2\r\n00=" + kM + "\r\n01=" + kK + "\r\n", {kL}},
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=3333\r\n", {kK, kL, kM}},
        // A value padded with blanks (kept by its quotes) names its account.
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=\"" + kL + " \"\r\n", {kK, kM}},
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=2\r\n00='" + kM + "   '\r\n01=\"" + kK + "\t\"\r\n",
         {kK, kL}},
        // A COUNT past the list reads every numbered key there is, gaps and
        // all, and no key past COUNT.
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=99999\r\n00=" + kM + "\r\n07=" + kK + "\r\n", {kL}},
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=7\r\n00=" + kM + "\r\n07=" + kK + "\r\n", {kK, kL}},
        {"[UNUSED_ACCOUNT_LIST]\r\nCOUNT=200\r\n007=" + kM + "\r\n 150 =" + kK + "\r\n", {kL, kM}},
        // Unused wins over the use history.
        {"[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=" + kL +
             "\r\n[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=" + kL + "\r\n",
         {kK, kM}},
    };
    for (const auto& c : cases) {
        listFile(c.section);
        loadKLM();
        EXPECT_EQ(historyOrder(), c.history) << c.section;
        EXPECT_EQ(fixedOrder(), c.history) << c.section;
    }
}

TEST_F(AccountPersistence, InternalAccountsAreNotInUse) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=" + kM + "\r\n");
    LoginRecord rec = recordWith({kK, kL, kM});
    rec.setText(layout::kIntAccountCount, "002");
    rec.setText(layout::kIntAccounts, kM + kK);
    load(rec);
    EXPECT_EQ(record(kK).useAccount, 0);
    EXPECT_EQ(record(kM).useAccount, 0);
    EXPECT_EQ(historyOrder(), (Numbers{kL}));
}

TEST_F(AccountPersistence, CloudMode1AndEmptyPathOnlyRebuildTheLists) {
    const std::string file = "[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=" + kM +
                             "\r\n[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=" + kL + "\r\n";
    listFile(file);
    loadKLM('1', '0');
    accounts().ListingUserAccounts();
    EXPECT_EQ(accountOrder(), (Numbers{kK, kL, kM}));
    EXPECT_EQ(record(kL).useAccount, 1);
    EXPECT_EQ(historyOrder(), (Numbers{kL, kM}));  // K came unused from the login

    accounts().SetAccountListInfoPath("");
    *module->session.field(layout::kAccountCloud) = '0';
    accounts().SetUseAccount(kK.c_str(), 1);
    accounts().ListingUserAccounts();
    EXPECT_EQ(accountOrder(), (Numbers{kK, kL, kM}));
    EXPECT_EQ(historyOrder(), (Numbers{kK, kL, kM}));
}

TEST_F(AccountPersistence, SaveUserAccountsWritesTheFileAndFillsTheListsOnce) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\nKeep=me\r\n");
    LoginRecord rec = recordWith({kK, kL, kM}, '1');
    rec.setByte(layout::kAccountNotation.offset, '3');
    load(rec);
    accounts().AddAccount("123", "");  // a short number is never listed
    accounts().SetUseAccount(kL.c_str(), 0);
    platform.debugLines.clear();
    accounts().SaveUserAccounts();
    accounts().SaveUserAccounts();
    EXPECT_EQ(platform.debugLines,
              (std::vector<std::string>{"SaveUserAccounts", "SaveUserAccounts"}));
    EXPECT_EQ(fixedOrder(), (Numbers{kK, kM}));
    EXPECT_EQ(historyOrder(), (Numbers{kK, kM}));
    EXPECT_EQ(install.read(kListFile),
              "[ACCOUNTINFO]\r\nSaveAccountHistory=0\r\nKeep=me\r\nAccountNotation=3\r\n");
}

TEST_F(AccountPersistence, AccountNotationIsOneTwoThreeOrZero) {
    const struct {
        uint8_t byte;
        std::string written;
    } cases[] = {{'1', "1"}, {'2', "2"}, {'3', "3"}, {'0', "0"}, {'4', "0"}, {'A', "0"}, {0, "0"}};
    useListFile();
    for (const auto& c : cases) {
        LoginRecord rec = recordWith({kK}, '1');
        rec.setByte(layout::kAccountNotation.offset, c.byte);
        load(rec);
        EXPECT_EQ(ini(kListFile, "ACCOUNTINFO", "AccountNotation"), c.written) << int(c.byte);
    }
}

TEST_F(AccountPersistence, SaveUserAccountsWithoutPathWritesNothing) {
    load(recordWith({kK, kL}, '1'));
    EXPECT_TRUE(historyOrder().empty());
    EXPECT_FALSE(install.exists(kListFile));
    EXPECT_EQ(platform.debugLines, (std::vector<std::string>{"SaveUserAccounts"}));
}

TEST_F(AccountPersistence, SaveCurrentAccountsListWritesTheHistoryList) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=" + kM +
             "\r\n01=" + kK + "\r\n");
    loadKLM();
    accounts().SaveCurrentAccountsList();
    EXPECT_EQ(install.read("user/EnvSet.ini"),
              "[ACCOUNT_LIST]\r\n00=" + kM + "\r\n01=" + kK + "\r\n02=" + kL + "\r\nCOUNT=3\r\n");

    // The section is replaced whole, other sections stay; a short number
    // leaves its key out but counts.
    install.write(
        "user/EnvSet.ini",
        "[CONFIGINFO]\r\nIsFixedOrder=0\r\n[ACCOUNT_LIST]\r\n00=x\r\n05=stale\r\nCOUNT=6\r\n[LINKDATA]\r\nTRACE=1\r\n");
    accounts().AddAccountWithName("123", "", "");  // rebuilds: history M, K, 123, L
    EXPECT_EQ(historyOrder(), (Numbers{kM, kK, "123", kL}));
    accounts().SaveCurrentAccountsList();
    EXPECT_EQ(install.read("user/EnvSet.ini"),
              "[CONFIGINFO]\r\nIsFixedOrder=0\r\n[LINKDATA]\r\nTRACE=1\r\n[ACCOUNT_LIST]\r\n00=" +
                  kM + "\r\n01=" + kK + "\r\n03=" + kL + "\r\nCOUNT=4\r\n");

    // Users who keep no history get no writes.
    const std::string except =
        "[ACCOUNTINFO]\r\nExceptSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\nCOUNT=0\r\n";
    install.write("user/EnvSet.ini", except);
    accounts().SaveCurrentAccountsList();
    EXPECT_EQ(install.read("user/EnvSet.ini"), except);
}

// The section is written in one replacement; the file gets exactly the bytes
// that removing the section and writing each key on its own gave before.
TEST_F(AccountPersistence, SaveCurrentAccountsListGivesTheBytesOfKeyByKeyWrites) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=" + kM +
             "\r\n01=" + kK + "\r\n");
    loadKLM();
    accounts().AddAccountWithName("123", "", "");  // history M, K, 123, L: a gap at 02
    const char* const starts[] = {
        nullptr,  // no user settings file yet
        "",
        "[LINKDATA]\nTRACE=1\n[ACCOUNT_LIST]\n00=x\nCOUNT=1\n[CONFIGINFO]\nIsFixedOrder=0\n",
        "[ACCOUNT_LIST]\r\n00=x\r\n[LINKDATA]\r\n[account_list]\r\n09=y\r\n",
        "[ACCOUNT_LIST]\n00=only\n",
    };
    for (const char* start : starts) {
        const std::string label = start == nullptr ? "(no file)" : start;
        std::filesystem::remove(install.at("user/EnvSet.ini"));
        std::filesystem::remove(install.at("user/KeyByKey.ini"));
        if (start != nullptr) {
            install.write("user/EnvSet.ini", start);
            install.write("user/KeyByKey.ini", start);
        }
        accounts().SaveCurrentAccountsList();
        const std::string byKey = install.at("user/KeyByKey.ini");
        platform.iniWriteString("ACCOUNT_LIST", nullptr, nullptr, byKey.c_str());
        const auto& h = accounts().historyList().records;
        for (size_t i = 0; i < h.size(); ++i) {
            const std::string key = (i < 10 ? "0" : "") + std::to_string(i);
            if (std::strlen(h[i]->accountNo) == 11)
                platform.iniWriteString("ACCOUNT_LIST", key.c_str(), h[i]->accountNo,
                                        byKey.c_str());
        }
        platform.iniWriteString("ACCOUNT_LIST", "COUNT", std::to_string(h.size()).c_str(),
                                byKey.c_str());
        EXPECT_EQ(install.read("user/EnvSet.ini"), install.read("user/KeyByKey.ini")) << label;
    }
}

TEST_F(AccountPersistence, GetFixedAccountList) {
    listFile("[ACCOUNTINFO]\r\nSaveAccountHistory=0\r\n[ACCOUNT_LIST]\r\n00=" + kM +
             "\r\n[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=" + kL + "\r\n");
    loadKLM();
    char out[128];
    std::memset(out, 'q', sizeof out);
    EXPECT_EQ(accounts().GetFixedAccountList(out, sizeof out), -1);
    EXPECT_EQ(out[0], 'q');
    EXPECT_EQ(platform.debugLines.back(), texts::kAccFixedListMisuse);

    module->session.SetHTS(1);
    // The fixed list: in-use accounts in account-list order (the history list is M, K).
    EXPECT_EQ(accounts().GetFixedAccountList(out, sizeof out), 2);
    EXPECT_EQ(std::string(out, 11), kK);
    EXPECT_EQ(std::string(out + 31, 11), kM);
    EXPECT_EQ(out[127], '\0');

    // Without a list file path: the whole account list.
    accounts().SetAccountListInfoPath("");
    EXPECT_EQ(accounts().GetFixedAccountList(out, sizeof out), 3);
    EXPECT_EQ(std::string(out + 31, 11), kL);

    // Path set, no account in use: both lists are empty, nothing is written.
    useListFile();
    for (const auto& n : {kK, kL, kM}) accounts().SetUseAccount(n.c_str(), 0);
    install.write(kListFile, "");
    accounts().ListingUserAccounts();
    std::memset(out, 'q', sizeof out);
    EXPECT_EQ(accounts().GetFixedAccountList(out, sizeof out), 0);
    EXPECT_EQ(out[0], 'q');
}

TEST_F(AccountPersistence, SortAccountHistoryOrderIsAscendingAndStable) {
    struct Case {
        std::vector<int32_t> orders;
        std::vector<int> expect;  // original positions in sorted order
    };
    const Case cases[] = {
        {{3, 1, 1, 99}, {1, 2, 0, 3}},
        {{99, 99, 99}, {0, 1, 2}},
        {{5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
        {{2, 99, 0, 2, -1}, {4, 2, 0, 3, 1}},
        {{}, {}},
        {{7}, {0}},
    };
    for (const auto& c : cases) {
        std::vector<AccountRecord> records(c.orders.size());
        TrellisAccountList list;
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].historyOrder = c.orders[i];
            list.records.push_back(&records[i]);
        }
        accounts().SortAccountHistoryOrder(&list);
        std::vector<int> got;
        for (const auto* r : list.records) got.push_back(static_cast<int>(r - records.data()));
        EXPECT_EQ(got, c.expect);
    }
    accounts().SortAccountHistoryOrder(nullptr);
}

TEST_F(AccountPersistence, ListFilePathKeepsAt259Bytes) {
    const std::string longPath(300, 'p');
    accounts().SetAccountListInfoPath(longPath.c_str());
    EXPECT_EQ(std::string(accounts().accountListPath()), std::string(259, 'p'));
    accounts().SetAccountListInfoPath(nullptr);
    EXPECT_EQ(std::string(accounts().accountListPath()), std::string(259, 'p'));
}

}  // namespace
}  // namespace trellis::test
