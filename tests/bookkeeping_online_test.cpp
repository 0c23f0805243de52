// The overseas service online check: the online list, the Chinese and
// Vietnamese market rules (the latter through the reference item-master
// library in the installation's Common folder).
#include <gtest/gtest.h>

#include <string>

#include "support/codeledger_fixture.h"
#include "support/module_fixture.h"

namespace trellis::test {
namespace {

class OnlineTest : public ModuleTest {
protected:
    Bookkeeping& bk() { return module->bookkeeping; }

    void setList(std::string list) { bk().SetYRDOnline(list.data()); }
    std::string stored() {
        char buf[400];
        int32_t n = bk().GetYRDOnline(buf, 399);
        return std::string(buf, static_cast<size_t>(n));
    }
    // True while the item-master library of the installation is loaded.
    bool ledgerLoaded() { return codeLedgerLoaded(install); }
};

TEST_F(OnlineTest, SetUpperCasesTheCallersTextAndStoresIt) {
    char text[] = "usahkg";
    EXPECT_EQ(bk().SetYRDOnline(text), 6);
    EXPECT_STREQ(text, "USAHKG");
    EXPECT_EQ(stored(), "USAHKG");

    // A double-byte character whose trail byte looks like a letter stays.
    char mixed[] = "jpn\xB0\x61x";
    EXPECT_EQ(bk().SetYRDOnline(mixed), 6);
    EXPECT_STREQ(mixed, "JPN\xB0\x61X");
    EXPECT_EQ(stored(), "JPN\xB0\x61X");

    // Each call replaces the whole list.
    char shorter[] = "chn";
    bk().SetYRDOnline(shorter);
    EXPECT_EQ(stored(), "CHN");
    EXPECT_EQ(bk().SetYRDOnline(nullptr), 0);
    EXPECT_EQ(stored(), "CHN");
}

TEST_F(OnlineTest, SetKeepsThe299FirstCharacters) {
    std::string text;
    for (int k = 0; k < 101; ++k) text += "usa";  // 303 characters
    EXPECT_EQ(bk().SetYRDOnline(text.data()), 299);
    std::string upper;
    for (int k = 0; k < 101; ++k) upper += "USA";
    EXPECT_EQ(text, upper);  // the whole caller text, past what is kept
    EXPECT_EQ(stored(), upper.substr(0, 299));
}

TEST_F(OnlineTest, GetCopiesAtMostCountAndATerminator) {
    setList("usahkg");
    struct Case {
        int32_t count;
        int32_t copied;
        std::string bytes;  // the first 8 bytes of the buffer afterwards
    } cases[] = {
        {3, 3, std::string("USA\0####", 8)},
        {0, 0, std::string("\0#######", 8)},
        {6, 6, std::string("USAHKG\0#", 8)},
        {100, 6, std::string("USAHKG\0#", 8)},
        {-1, 0, "########"},
        {INT32_MIN, 0, "########"},
    };
    for (const Case& c : cases) {
        std::string buf(8, '#');
        EXPECT_EQ(bk().GetYRDOnline(buf.data(), c.count), c.copied) << c.count;
        EXPECT_EQ(buf, c.bytes) << c.count;
    }
    EXPECT_EQ(bk().GetYRDOnline(nullptr, 3), 0);
}

TEST_F(OnlineTest, MarketRules) {
    struct Case {
        const char* list;
        const char* code;
        int32_t online;
    } cases[] = {
        {"USAHKG", "USAAAPL", 1},
        {"USAHKG", "HKG00700", 1},
        {"USAHKG", "JPN7203", 0},
        {"USAHKG", "usaaapl", 1},  // lower-case codes are checked upper-cased
        {"usahkg", "hkg00700", 1},
        {"USAHKG", "USA", 1},
        {"USAHKG", "US", 0},  // too short, whatever the list holds
        {"USAHKG", "", 0},
        {"", "USAAAPL", 0},         // empty list
        {"USAHKGJ", "JPN7203", 0},  // 7 characters: two entries, the 7th is never compared
        {"USAHKGJ", "HKG00700", 1},
        {"USAHKGJP", "JPN7203", 0},
        // China: the first digit of the local code tells the exchange.
        {"SHC", "CHN600000", 1},
        {"SHC", "CHN900901", 1},
        {"SHC", "CHN000001", 0},
        {"SHC", "CHN300001", 0},
        {"SHZ", "CHN000001", 1},
        {"SHZ", "CHN100001", 1},
        {"SHZ", "CHN200001", 1},
        {"SHZ", "CHN300001", 1},
        {"SHZ", "CHN600000", 0},
        {"SHZSHC", "CHN400000", 0},
        {"SHZSHC", "CHN600000", 1},  // a later entry still counts
        {"SHCSHZ", "chn000001", 1},
        {"SHZ", "CHN", 0},        // no local code
        {"SHZ", "HKG000001", 0},  // the rule is for Chinese codes only
        {"CHN", "CHN600000", 1},  // the plain rule applies too
        // A double-byte character whose trail byte looks like a letter is
        // not upper-cased in the list nor in the code.
        {"\xB0\x61x", "\xB0\x61x1234", 1},
    };
    for (const Case& c : cases) {
        setList(c.list);
        EXPECT_EQ(bk().CheckYRDOnline(c.code), c.online) << c.list << " / " << c.code;
    }
    EXPECT_EQ(bk().CheckYRDOnline(nullptr), 0);
}

TEST_F(OnlineTest, CheckLeavesTheCallersCodeAlone) {
    setList("USA");
    char code[] = "usaaapl";
    EXPECT_EQ(bk().CheckYRDOnline(code), 1);
    EXPECT_STREQ(code, "usaaapl");

    // Only the first 259 characters are looked at.
    std::string longCode = "usa" + std::string(400, 'x');
    EXPECT_EQ(bk().CheckYRDOnline(longCode.c_str()), 1);
}

TEST_F(OnlineTest, VietnameseMarketComesFromTheItemMasterLibrary) {
    installCodeLedger(install);  // VNMVCB on HSX, VNMSHB on HNX
    struct Case {
        const char* list;
        const char* code;
        int32_t online;
    } cases[] = {
        {"HSX", "VNMVCB", 1},
        {"HSX", "vnmvcb", 1},  // the library is asked with the upper-cased code
        {"HSX", "VNMSHB", 0},
        {"HNX", "VNMSHB", 1},
        {"USAHNX", "VNMSHB", 1},  // asked for each entry in turn
        {"UPCHSX", "VNMACV", 1},
        {"HSX", "VNMXYZ", 0},   // not in the item master
        {"VNM", "VNMXYZ", 1},   // the plain rule needs no library
        {"HSX", "USAAAPL", 0},  // the rule is for Vietnamese codes only
    };
    for (const Case& c : cases) {
        setList(c.list);
        EXPECT_EQ(bk().CheckYRDOnline(c.code), c.online) << c.list << " / " << c.code;
        EXPECT_FALSE(ledgerLoaded()) << "released after " << c.code;
    }
}

TEST_F(OnlineTest, VietnameseMarketIsOfflineWithoutTheLibrary) {
    setList("HSXVNM");
    EXPECT_EQ(bk().CheckYRDOnline("VNMVCB"), 1);  // by the plain rule
    setList("HSX");
    EXPECT_EQ(bk().CheckYRDOnline("VNMVCB"), 0);  // no library at all

    installPartialCodeLedger(install);  // a library without GetExchangeCode
    EXPECT_EQ(bk().CheckYRDOnline("VNMVCB"), 0);
    EXPECT_FALSE(ledgerLoaded());

    installCodeLedger(install);
    EXPECT_EQ(bk().CheckYRDOnline("VNMVCB"), 1);
}

}  // namespace
}  // namespace trellis::test
