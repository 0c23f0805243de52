// Start-up end to end: a login record with several accounts handed to the
// intake over an installation with the settings file, the account list file
// and the product and branch name files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/texts.h"
#include "support/accounts_fixture.h"

namespace trellis::test {
namespace {

using Numbers = std::vector<std::string>;
const std::string kN = "44444444444";
const std::string kP = "55555555555";
const std::string kQ = "66666666666";
const std::string kHeadOffice = "\xBA\xBB\xC1\xA1";  // CP949 bytes of the branch name

class AccountStartUp : public AccountsTest {
protected:
    void SetUp() override {
        install.write("user/EnvSet.ini",
                      "[LINKDATA]\r\nTRACE=1\r\n[CONFIGINFO]\r\nIsFixedOrder=0\r\n");
        install.write("system/productName.ini", "[PRODUCT_LIST]\r\n001=Securities\r\n004=Fund\r\n");
        install.write("system/BranchName.ini", "[BRANCH_LIST]\r\n0101=" + kHeadOffice + "\r\n");
        useListFile();
        install.write(kListFile,
                      "[ACCOUNTINFO]\r\nSaveAccountHistory=0\r\n"
                      "[ACCOUNT_FIXED_LIST]\r\n00=" +
                          kM + "\r\n01=" + kL +
                          "\r\n"
                          "[ACCOUNT_LIST]\r\n00=" +
                          kL + "\r\n01=" + kN +
                          "\r\n"
                          "[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=" +
                          kK + "\r\n");
    }

    // K (CMA), L (trust product), M (prefixed name), N (not in use), P
    // (internal account), Q (product without a name); credentials set.
    static LoginRecord loginRecord() {
        LoginRecord rec;
        rec.setByte(layout::kAccountCloud.offset, '0');
        rec.setText(layout::kUserPassword, "secret1");
        rec.setText(layout::kJuminNum, "8001011234567");
        rec.setText(layout::kCertPassword, "certpw");
        rec.setText(layout::kIntAccountCount, "001");
        rec.setText(layout::kIntAccounts, kP);
        struct Entry {
            std::string number, product, marks;
            char useMark;
        };
        const Entry entries[] = {
            {kK, "001", "00001", '1'}, {kL, "004", "00003", '1'}, {kM, "001", "0000001", '1'},
            {kN, "001", "", '0'},      {kP, "001", "", '1'},      {kQ, "002", "", '1'},
        };
        for (const auto& e : entries) {
            LoginAccount a;
            a.accountNo = e.number;
            a.password = "hash-" + e.number.substr(0, 1);
            a.name = "Holder " + e.number.substr(0, 1);
            a.productCode = e.product;
            a.branchCode = "0101";
            a.marks = e.marks;
            a.useMark = e.useMark;
            rec.addAccount(a);
        }
        return rec;
    }

    std::vector<int32_t> uses() {
        std::vector<int32_t> v;
        for (const auto& n : accountOrder()) v.push_back(record(n).useAccount);
        return v;
    }
    std::string text(int32_t (Accounts::*get)(const char*, char*, uint32_t), const std::string& n) {
        char out[128] = {};
        const int32_t len = (accounts().*get)(n.c_str(), out, sizeof out);
        return len < 0 ? "<none>" : std::string(out, static_cast<size_t>(len));
    }
};

TEST_F(AccountStartUp, IntakeBuildsOrdersAndNamesTheAccounts) {
    const LoginRecord rec = loginRecord();
    ASSERT_EQ(module->intake.SetSharedMemDataV2(rec.data()), 1);

    EXPECT_EQ(module->session.flags().trace, 1);
    EXPECT_EQ(accountOrder(), (Numbers{kM, kL, kK, kN, kP, kQ}));
    EXPECT_EQ(uses(), (std::vector<int32_t>{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(fixedOrder(), (Numbers{kM, kL, kQ}));
    EXPECT_EQ(historyOrder(), (Numbers{kL, kM, kQ}));
    EXPECT_EQ(record(kL).historyOrder, 0);
    EXPECT_EQ(record(kN).historyOrder, 1);

    EXPECT_EQ(text(&Accounts::GetAccProductName, kK), texts::kAccProductJxCma);
    EXPECT_EQ(text(&Accounts::GetAccProductName, kL), texts::kAccProductTrust);
    EXPECT_EQ(text(&Accounts::GetAccProductName, kM),
              std::string(texts::kAccProductPrefix100) + "Securities");
    EXPECT_EQ(text(&Accounts::GetAccProductName, kQ), "");
    EXPECT_EQ(text(&Accounts::GetAccBranchName, kQ), kHeadOffice);
    EXPECT_EQ(text(&Accounts::GetAccountName, kL), "Holder 2");
    EXPECT_EQ(accounts().GetAccTotalTradeType(kL.c_str()), '3');

    // The account area is gone; the records keep the account passwords.
    const uint8_t* area = module->session.field(layout::kAccountArea);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(area), layout::kAccountArea.width),
              std::string(layout::kAccountArea.width, '\0'));
    EXPECT_EQ(text(&Accounts::GetAccountPassword, kM), "hash-3");

    // Credentials are held scrambled and still read back plain.
    const uint8_t* pw = module->session.field(layout::kUserPassword);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(pw), 7), "secret1");
    char out[64] = {};
    EXPECT_EQ(module->session.GetUserPassword(out, sizeof out), 7);
    EXPECT_STREQ(out, "secret1");

    // The current account: the first of the account list, or of the history
    // list in HTS mode.
    EXPECT_EQ(accounts().GetAccountByIndex(0, out, sizeof out), 11);
    EXPECT_EQ(std::string(out), kM);
    module->session.SetHTS(1);
    EXPECT_EQ(accounts().GetAccountByIndex(0, out, sizeof out), 11);
    EXPECT_EQ(std::string(out), kL);
    EXPECT_EQ(accounts().GetAccountCount(), 3);
}

TEST_F(AccountStartUp, SecondIntakeRebuildsTheLists) {
    const LoginRecord rec = loginRecord();
    module->intake.SetSharedMemDataV2(rec.data());
    accounts().AddAccount("77777777777", "");
    module->intake.SetSharedMemDataV2(rec.data());
    EXPECT_EQ(accountOrder(), (Numbers{kM, kL, kK, kN, kP, kQ}));
    EXPECT_EQ(historyOrder(), (Numbers{kL, kM, kQ}));
    char out[64] = {};
    module->session.GetUserPassword(out, sizeof out);
    EXPECT_STREQ(out, "secret1");

    LoginRecord fewer;
    fewer.setByte(layout::kAccountCloud.offset, '0');
    LoginAccount a;
    a.accountNo = kQ;
    fewer.addAccount(a);
    a.accountNo = kL;
    fewer.addAccount(a);
    module->intake.SetSharedMemDataV2(fewer.data());
    // The fixed list names L for place 1, where it already is; the use
    // history puts it first in the history list.
    EXPECT_EQ(accountOrder(), (Numbers{kQ, kL}));
    EXPECT_EQ(historyOrder(), (Numbers{kL, kQ}));

    module->intake.SetSharedMemDataV2(LoginRecord().data());
    EXPECT_EQ(accounts().GetAccountCountTotal(), 0);
    EXPECT_TRUE(historyOrder().empty());
}

TEST_F(AccountStartUp, AccountCloudModes) {
    struct Case {
        char cloudByte;
        bool exceptThisPc;
        int32_t mode;
        Numbers order;
        Numbers history;
        std::string savedHistoryFlag;  // "SaveAccountHistory" after intake
    };
    // L comes with the cloud use mark "N", which only modes 1 and -1 honour;
    // mode -1 also leaves the use marks to the login.
    const Case cases[] = {
        // Cloud: the login's order and places; the list file only gets marks.
        {'1', false, 1, {kK, kL, kM}, {kM, kK}, "0"},
        {'1', true, -2, {kL, kM, kK}, {kL, kM}, "1"},
        {'_', false, -1, {kL, kM, kK}, {kM}, "1"},
        {'0', false, 0, {kL, kM, kK}, {kL, kM}, "1"},
    };
    for (const auto& c : cases) {
        install.write(kListFile,
                      std::string("[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\nExceptCloudThisPC=") +
                          (c.exceptThisPc ? "1" : "0") + "\r\n[ACCOUNT_LIST]\r\n00=" + kL +
                          "\r\n01=" + kM + "\r\n[UNUSED_ACCOUNT_LIST]\r\nCOUNT=1\r\n00=" + kK +
                          "\r\n");
        LoginRecord rec;
        rec.setByte(layout::kAccountCloud.offset, static_cast<uint8_t>(c.cloudByte));
        const char* places[] = {"01", "02", "00"};
        const std::string numbers[] = {kK, kL, kM};
        for (int i = 0; i < 3; ++i) {
            LoginAccount a;
            a.accountNo = numbers[i];
            a.historyPlace = places[i];
            a.cloudUse = numbers[i] == kL ? 'N' : 'Y';
            rec.addAccount(a);
        }
        module->intake.SetSharedMemDataV2(rec.data());
        EXPECT_EQ(module->session.GetAccountCloud(), c.mode) << c.cloudByte << c.exceptThisPc;
        EXPECT_EQ(accountOrder(), c.order) << c.cloudByte << c.exceptThisPc;
        EXPECT_EQ(historyOrder(), c.history) << c.cloudByte << c.exceptThisPc;
        EXPECT_EQ(ini(kListFile, "ACCOUNTINFO", "SaveAccountHistory"), c.savedHistoryFlag)
            << c.cloudByte << c.exceptThisPc;
    }
}

}  // namespace
}  // namespace trellis::test
