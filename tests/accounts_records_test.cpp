// Making account records from the login account entries at start-up: fields,
// use marks and history places per account-cloud mode, product and branch
// names, the product-name table and the flag bits.
#include <gtest/gtest.h>

#include <string>

#include "common/texts.h"
#include "support/accounts_fixture.h"

namespace trellis::test {
namespace {

// Runs a login record through the fixture's load() and checks the account records built from it.
// Each case sets the record's own cloud-mode byte.
class AccountRecords : public AccountsTest {
protected:
    // Writes CRLF INI files with PRODUCT_LIST and BRANCH_LIST sections. Tests that skip this call
    // see no name files, so product and branch names stay empty. The product codes cover every
    // product used in the name-table cases below.
    void writeNameFiles() {
        install.write(
            "system/productName.ini",
            "[PRODUCT_LIST]\r\n001=Securities\r\n002=Futures\r\n004=Fund\r\n060=Savings\r\n"
            "100=Pension\r\n");
        install.write("system/BranchName.ini", "[BRANCH_LIST]\r\n0101=Head office\r\n");
    }
    // Loads one account and returns its record.
    const AccountRecord& loadOne(const LoginAccount& a, char cloud = '0') {
        // The cloud byte is set before the account is added, so the load sees the mode. The
        // default '0' counts use marks and ignores history places, which leaves historyOrder at
        // 99.
        LoginRecord rec;
        rec.setByte(layout::kAccountCloud.offset, static_cast<uint8_t>(cloud));
        rec.addAccount(a);
        load(rec);
        // Each load rebuilds the list instead of appending to it, so the count stays 1 even when a
        // test calls this several times.
        EXPECT_EQ(accounts().GetAccountCountTotal(), 1);
        // The reference points into the rebuilt list, and every test here reads it before the next
        // load.
        return *accounts().accountList().at(0);
    }
};

TEST_F(AccountRecords, EntryFieldsBecomeRecordFields) {
    writeNameFiles();
    LoginAccount a;
    a.accountNo = kK;
    // A 44-byte password and a 40-byte nickname fill their fields to the end, which shows that
    // neither is cut short.
    a.password = std::string(44, 'p');
    a.name = "Hong Gildong";
    a.nickName = std::string(40, 'n');
    a.orbAccount = "99999999999";
    a.cellPhone = 'Y';
    a.productCode = "002";
    a.branchCode = "0101";
    const AccountRecord& r = loadOne(a);
    EXPECT_EQ(std::string(r.accountNo), kK);
    EXPECT_EQ(std::string(r.password), std::string(44, 'p'));
    EXPECT_EQ(std::string(r.accountName), "Hong Gildong");
    // The nickname is read as exactly 40 bytes because byte 40 must still be the terminator that
    // follows it.
    EXPECT_EQ(std::string(r.nickName, 40), std::string(40, 'n'));
    EXPECT_EQ(r.nickName[40], '\0');
    EXPECT_EQ(std::string(r.orbAccountNo), "99999999999");
    EXPECT_EQ(r.cellPhoneMark, 'Y');
    EXPECT_EQ(std::string(r.productCode), "002");
    EXPECT_EQ(std::string(r.productName), "Futures");
    EXPECT_EQ(std::string(r.branchCode), "0101");
    EXPECT_EQ(std::string(r.branchName), "Head office");
    // With no marks set, the trade type and the flags stay zero. In cloud mode '0' the account is
    // in use and keeps the default history order of 99.
    EXPECT_EQ(r.totalTradeType, 0);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.useAccount, 1);
    EXPECT_EQ(r.historyOrder, 99);
}

TEST_F(AccountRecords, NamesAreCutTo50BytesAndMissingFilesLeaveThemEmpty) {
    LoginAccount a;
    a.accountNo = kK;
    a.productCode = "002";
    a.branchCode = "0101";
    // No name files have been written yet, so both look-ups find nothing and leave the names
    // empty.
    EXPECT_EQ(std::string(loadOne(a).productName), "");
    EXPECT_EQ(std::string(loadOne(a).branchName), "");

    // The file is written only now, so the two loads above ran without it. A 70-byte product name
    // comes back cut to its first 50 bytes.
    install.write("system/productName.ini",
                  "[PRODUCT_LIST]\r\n002=" + std::string(70, 'x') + "\r\n");
    EXPECT_EQ(std::string(loadOne(a).productName), std::string(50, 'x'));
}

TEST_F(AccountRecords, UseMarkFollowsCloudModeAndEntryMarks) {
    struct Case {
        char cloud;
        char useMark;
        char cloudUse;
        int32_t use;
    };
    // From the rows: a use mark of '0' gives 0 in modes '1', '0' and 'E'. Cloud use 'N' gives 0
    // only in modes '1' and '_', and is ignored in '0', 'E' and 'X'. NUL marks in mode '_' leave
    // the account in use. For example, {'1','1','Y'} gives 1 while {'1','1','N'} gives 0.
    const Case cases[] = {
        {'1', '1', 'N', 0}, {'_', '1', 'N', 0},   {'0', '1', 'N', 1}, {'E', '1', 'N', 1},
        {'X', '1', 'N', 1}, {'1', '0', 'Y', 0},   {'0', '0', 'Y', 0}, {'E', '0', '\0', 0},
        {'1', '1', 'Y', 1}, {'_', '\0', '\0', 1},
    };
    for (const auto& c : cases) {
        LoginAccount a;
        a.accountNo = kK;
        a.useMark = c.useMark;
        a.cloudUse = c.cloudUse;
        EXPECT_EQ(loadOne(a, c.cloud).useAccount, c.use)
            << "cloud " << c.cloud << " use " << c.useMark << " cloud use " << c.cloudUse;
    }
}

TEST_F(AccountRecords, HistoryPlaceCountsOnlyInCloudMode1) {
    struct Case {
        char cloud;
        std::string place;
        int32_t order;
    };
    // Only mode '1' reads the place. It takes the leading digits and stops at the first other
    // byte, so "3x" gives 3, while "ab" or an empty place gives 0. Modes '0', '_' and 'E' ignore
    // the place and keep 99.
    const Case cases[] = {
        {'1', "07", 7},
        {'1', "12", 12},
        {'1', "3x", 3},
        {'1', "ab", 0},
        {'1', " 5", 5},
        {'1', "", 0},
        // Read as atoi reads them: white space, then a sign, then digits.
        {'1', "-3", -3},
        {'1', "+4", 4},
        {'1', "\t6", 6},
        {'1', "- ", 0},
        {'0', "07", 99},
        {'_', "07", 99},
        {'E', "07", 99},
    };
    for (const auto& c : cases) {
        LoginAccount a;
        a.accountNo = kK;
        a.historyPlace = c.place;
        EXPECT_EQ(loadOne(a, c.cloud).historyOrder, c.order) << c.cloud << " '" << c.place << "'";
    }
}

TEST_F(AccountRecords, ProductNameTableGivesLiteralsAndTradeKind) {
    writeNameFiles();
    struct Case {
        std::string product;
        char kind;
        std::string name;
        char tradeType;
    };
    // A listed product and kind pair replaces the file's name with a fixed text and stores the
    // kind byte as the trade type. Kind '8' gives the gold name for both 001 and 004, while
    // product 100 is listed only with kind '4'.
    const Case cases[] = {
        {"001", '1', texts::kAccProductJxCma, '1'},
        {"001", '8', texts::kAccProductGold, '8'},
        {"004", '1', texts::kAccProductJxCma, '1'},
        {"004", '2', texts::kAccProductBeneficiary, '2'},
        {"004", '3', texts::kAccProductTrust, '3'},
        {"004", '4', texts::kAccProductJxIsaTrust, '4'},
        {"004", '5', texts::kAccProductJxRobo, '5'},
        {"004", '8', texts::kAccProductGold, '8'},
        {"060", '9', texts::kAccProductSavings, '9'},
        {"100", '4', texts::kAccProductJxIsaDiscretionary, '4'},
        // Pairs outside the table keep the file's name and no trade kind.
        {"002", '1', "Futures", 0},
        {"001", '2', "Securities", 0},
        {"004", '6', "Fund", 0},
        {"060", '1', "Savings", 0},
        {"100", '9', "Pension", 0},
    };
    for (const auto& c : cases) {
        LoginAccount a;
        a.accountNo = kK;
        a.productCode = c.product;
        a.marks = std::string("    ") + c.kind;  // trade kind is the fifth mark
        const AccountRecord& r = loadOne(a);
        EXPECT_EQ(std::string(r.productName), c.name) << c.product << "/" << c.kind;
        // Outside the table the trade type is 0, so a kind byte on its own never sets it.
        EXPECT_EQ(r.totalTradeType, c.tradeType) << c.product << "/" << c.kind;
        // Trade kind "1" sets its bit whatever the product.
        EXPECT_EQ((r.flags & TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1) != 0, c.kind == '1') << c.product;
    }
}

TEST_F(AccountRecords, FlagBitsFollowTheEntryMarks) {
    struct Case {
        std::string marks;  // entry bytes 126..132
        uint32_t flags;
    };
    // Each mark byte sets at most one bit. A '1' at each place picks that place's first bit, so
    // all '1's give bits 16, 17, 18, 20, 22, 24 and 25. A '2' counts only at bytes 128 and 129, so
    // "2222222" gives just 0x00080000 and 0x00200000. Empty or all-'0' marks give no bits.
    const Case cases[] = {
        {"", 0},
        {"0000000", 0},
        {"1000000", TRELLIS_ACCOUNT_FLAG_MARK126},
        {"0100000", TRELLIS_ACCOUNT_FLAG_MARK127},
        {"0010000", TRELLIS_ACCOUNT_FLAG_MARK128_1},
        {"0020000", TRELLIS_ACCOUNT_FLAG_MARK128_2},
        {"0001000", TRELLIS_ACCOUNT_FLAG_MARK129_1},
        {"0002000", TRELLIS_ACCOUNT_FLAG_MARK129_2},
        {"0000100", TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1},
        {"0000010", TRELLIS_ACCOUNT_FLAG_MARK131},
        {"0000001", TRELLIS_ACCOUNT_FLAG_MARK132},
        {"1111111", 0x00010000u | 0x00020000u | 0x00040000u | 0x00100000u | 0x00400000u |
                        0x01000000u | 0x02000000u},
        {"2222222", 0x00080000u | 0x00200000u},
    };
    for (const auto& c : cases) {
        LoginAccount a;
        a.accountNo = kK;
        a.marks = c.marks;
        EXPECT_EQ(loadOne(a).flags, c.flags) << c.marks;
    }
}

TEST_F(AccountRecords, FlagValuesAreTheDocumentedBits) {
    // The ten flags in this order take bits 16 through 25, one each. TRUST is bit 23, which none
    // of the mark cases above sets.
    const uint32_t bits[] = {
        TRELLIS_ACCOUNT_FLAG_MARK126,      TRELLIS_ACCOUNT_FLAG_MARK127,
        TRELLIS_ACCOUNT_FLAG_MARK128_1,    TRELLIS_ACCOUNT_FLAG_MARK128_2,
        TRELLIS_ACCOUNT_FLAG_MARK129_1,    TRELLIS_ACCOUNT_FLAG_MARK129_2,
        TRELLIS_ACCOUNT_FLAG_TRADE_KIND_1, TRELLIS_ACCOUNT_FLAG_TRUST,
        TRELLIS_ACCOUNT_FLAG_MARK131,      TRELLIS_ACCOUNT_FLAG_MARK132,
    };
    // Entry i must be bit 16 + i; for example, MARK132 at index 9 is 1u << 25.
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(bits[i], 1u << (16 + i)) << i;
}

TEST_F(AccountRecords, AccountCountIsCutAt50AndNonDigitsGiveNone) {
    LoginRecord rec;
    // Fifty entries are added first and the count text is overwritten afterwards, so the loader's
    // reading of the count can be tested against more or fewer entries than it states.
    for (int i = 0; i < 50; ++i) {
        LoginAccount a;
        a.accountNo = std::to_string(10000000000LL + i);
        rec.addAccount(a);
    }
    // "099" asks for more than 50 accounts; the load stops at 50, and the last record is the
    // fiftieth entry.
    rec.setText(layout::kAccountCount, "099");
    load(rec);
    EXPECT_EQ(accounts().GetAccountCountTotal(), 50);
    EXPECT_EQ(accountOrder().back(), "10000000049");

    // A count text that starts with a non-digit gives no accounts at all.
    rec.setText(layout::kAccountCount, "x12");
    load(rec);
    EXPECT_EQ(accounts().GetAccountCountTotal(), 0);
    // "003" reads only the first three entries, in record order.
    rec.setText(layout::kAccountCount, "003");
    load(rec);
    EXPECT_EQ(accountOrder(),
              (std::vector<std::string>{"10000000000", "10000000001", "10000000002"}));
}

TEST_F(AccountRecords, SecondLoadRebuildsInsteadOfAppending) {
    load(recordWith({kK, kL}));
    // This account is added between loads. It is gone after the next load, all three lists follow
    // the new record's order, and an empty record empties them.
    accounts().AddAccount("44444444444", "");
    load(recordWith({kM, kK}));
    EXPECT_EQ(accountOrder(), (std::vector<std::string>{kM, kK}));
    EXPECT_EQ(historyOrder(), (std::vector<std::string>{kM, kK}));
    EXPECT_EQ(fixedOrder(), (std::vector<std::string>{kM, kK}));
    load(recordWith({}));
    EXPECT_TRUE(accountOrder().empty());
    EXPECT_TRUE(historyOrder().empty());
}

TEST_F(AccountRecords, ExceptCloudThisPcSetsModeMinus2AndLoadsFromTheListFile) {
    useListFile();
    // ExceptCloudThisPC=1 in the list file overrides the record's cloud byte '1'. The session's
    // cloud field is then rewritten to 'E'.
    install.write(kListFile, "[ACCOUNTINFO]\r\nExceptCloudThisPC=1\r\n[ACCOUNT_FIXED_LIST]\r\n00=" +
                                 kL + "\r\n");
    LoginRecord rec;
    rec.setByte(layout::kAccountCloud.offset, '1');
    for (const auto& n : {kK, kL}) {
        LoginAccount a;
        a.accountNo = n;
        a.historyPlace = "05";
        a.cloudUse = 'N';  // ignored outside modes 1 and -1
        rec.addAccount(a);
    }
    load(rec);
    EXPECT_EQ(*module->session.field(layout::kAccountCloud), 'E');
    // Once the mode has changed, the place "05" is ignored and the order stays at the default 99.
    EXPECT_EQ(record(kK).historyOrder, 99);
    EXPECT_EQ(record(kK).useAccount, 1);
    // The list file ordered the accounts, and nothing was saved to it.
    EXPECT_EQ(accountOrder(), (std::vector<std::string>{kL, kK}));
    EXPECT_EQ(ini(kListFile, "ACCOUNTINFO", "SaveAccountHistory"), "");
}

TEST_F(AccountRecords, CloudMode1SavesAndSortsByTheLoginHistoryPlaces) {
    useListFile();
    install.write(kListFile, "[ACCOUNT_FIXED_LIST]\r\n00=" + kM + "\r\n");
    LoginRecord rec;
    rec.setByte(layout::kAccountCloud.offset, '1');
    rec.setByte(layout::kAccountNotation.offset, '2');
    // The places "02", "00" and "01" for kK, kL and kM sort ascending into the history order kL
    // (0), kM (1), kK (2). The account and fixed orders stay in record order, even though the
    // file's fixed list names kM.
    const char* places[] = {"02", "00", "01"};
    const std::string numbers[] = {kK, kL, kM};
    for (int i = 0; i < 3; ++i) {
        LoginAccount a;
        a.accountNo = numbers[i];
        a.historyPlace = places[i];
        rec.addAccount(a);
    }
    load(rec);
    EXPECT_EQ(accountOrder(), (std::vector<std::string>{kK, kL, kM}));  // the file does not reorder
    EXPECT_EQ(historyOrder(), (std::vector<std::string>{kL, kM, kK}));
    EXPECT_EQ(fixedOrder(), (std::vector<std::string>{kK, kL, kM}));
    // Mode '1' writes SaveAccountHistory=0 and copies the notation byte '2' into AccountNotation.
    EXPECT_EQ(ini(kListFile, "ACCOUNTINFO", "SaveAccountHistory"), "0");
    EXPECT_EQ(ini(kListFile, "ACCOUNTINFO", "AccountNotation"), "2");
}

TEST_F(AccountRecords, NothingHappensBeforeAnyIntake) {
    // AddAccount works before any load, so the list holds one entry for rebuildFromLogin to leave
    // alone.
    accounts().AddAccount(kK.c_str(), "");
    accounts().rebuildFromLogin();  // no session block: the list is left alone
    EXPECT_EQ(accountOrder(), (std::vector<std::string>{kK}));
}

}  // namespace
}  // namespace trellis::test
