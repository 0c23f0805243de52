// The item-master library wrapper against real libraries in a temporary
// client installation: the reference library, none at all, and one that
// lacks a function.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "linkdata/item_master_library.h"
#include "support/codeledger_fixture.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace trellis::test {
namespace {

// Counts the library calls so that tests can see loads, releases and the
// functions looked up.
class CountingPlatform : public TestPlatform {
public:
    // Only loads that return a handle are counted, while frees and lookups count every call, so
    // zero frees in the missing-library test means freeLibrary was never called at all.
    int loads = 0, frees = 0, lookups = 0;
    std::string lastPath;
    std::vector<std::string> names;  // the functions looked up, in order

    // The path is recorded even when the load fails, so a test can check where the wrapper looked.
    void* loadLibrary(const char* path) override {
        lastPath = path;
        void* h = TestPlatform::loadLibrary(path);
        if (h != nullptr) ++loads;
        return h;
    }
    // The name is counted and recorded before forwarding, so a lookup that finds nothing still
    // shows in names and lookups.
    void* libraryFunction(void* library, const char* name) override {
        ++lookups;
        names.push_back(name);
        return TestPlatform::libraryFunction(library, name);
    }
    void freeLibrary(void* library) override {
        ++frees;
        TestPlatform::freeLibrary(library);
    }
};

class CodeLedgerTest : public ::testing::Test {
protected:
    // The host program sits in bin below the temporary installation, so the wrapper looks for the
    // library in Common, one folder above bin.
    CodeLedgerTest() { platform.exePath = install.at("bin/host.exe"); }

    TempDir install{"trellis-ledger"};
    CountingPlatform platform;
};

// The cases expect the program's name and its folder to be cut off and the backslash-joined name
// appended, either separator counting: "/opt/client/bin/host" loses "host" and "bin" to give
// "/opt/client\Common\CodeLedger.dll", while "bin\host.exe", with one separator, keeps "bin", and
// "host.exe", with none, keeps itself.
TEST(CodeLedgerPath, CommonFolderAboveTheProgramFolder) {
    struct Case {
        const char* program;
        const char* library;
    } cases[] = {
        {"C:\\client\\bin\\host.exe", "C:\\client\\Common\\CodeLedger.dll"},
        {"/opt/client/bin/host", "/opt/client\\Common\\CodeLedger.dll"},
        {"/opt/client\\bin/host.exe", "/opt/client\\Common\\CodeLedger.dll"},
        {"bin\\host.exe", "bin\\Common\\CodeLedger.dll"},
        {"host.exe", "host.exe\\Common\\CodeLedger.dll"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemMasterLibrary::libraryPath(c.program), c.library) << c.program;
}

// The inner scope ends the wrapper's life, so frees and codeLedgerLoaded are checked on both sides
// of its destructor.
TEST_F(CodeLedgerTest, LibraryIsLoadedWithTheWrapperAndLetGoWithIt) {
    installCodeLedger(install);
    {
        ItemMasterLibrary ledger(platform);
        EXPECT_TRUE(ledger.isLoaded());
        EXPECT_TRUE(codeLedgerLoaded(install));
        EXPECT_EQ(platform.loads, 1);
        EXPECT_EQ(platform.lookups, 0);  // nothing looked up before a question
        EXPECT_NE(ledger.isExistStock("005930"), 0);
        // Asking a question does not release the library.
        EXPECT_EQ(platform.frees, 0);
    }
    EXPECT_EQ(platform.frees, 1);
    EXPECT_FALSE(codeLedgerLoaded(install));
}

TEST_F(CodeLedgerTest, ReferenceLibraryAnswersEveryQuestion) {
    installCodeLedger(install);
    ItemMasterLibrary ledger(platform);
    ASSERT_TRUE(ledger.isLoaded());
    EXPECT_EQ(platform.lastPath, install.path() + "\\Common\\CodeLedger.dll");

    struct TypeCase {
        const char* code;
        char type;
    } types[] = {{"K201T3270", '7'},
                 {"K101T3000", 'H'},
                 {"K105T3000", 'a'},
                 {"K205T3270", 'd'},
                 {"005930", '1'},
                 {"K999T9999", 0},
                 {"", 0},
                 {"K201T327", 0}};
    // An unknown code, an empty one and one a character short all answer 0.
    for (const TypeCase& c : types) EXPECT_EQ(ledger.getItemType(c.code), c.type) << c.code;

    EXPECT_NE(ledger.isExistStock("580001"), 0);
    EXPECT_EQ(ledger.isExistStock("580002"), 0);

    // Each buffer holds three letters and a terminator; a code with no exchange leaves all four
    // bytes zero.
    char exchange[4] = {};
    EXPECT_EQ(ledger.getExchangeCode("VNMSHB", exchange), 1);
    EXPECT_EQ(std::string(exchange), "HNX");
    char none[4] = {};
    ledger.getExchangeCode("VNMXXX", none);
    EXPECT_EQ(std::string(none, 4), std::string(4, '\0'));
}

TEST_F(CodeLedgerTest, ReadsTheItemMasterBesideTheLibrary) {
    installCodeLedger(install);
    // Each master line is code, type and exchange; the comment line, the blank line and the CRLF
    // ending do not disturb the two look-ups below.
    writeItemMaster(install, "# test items\nABC123 R HSX\n\nVNMTST 1 UPC\r\n");
    ItemMasterLibrary ledger(platform);
    EXPECT_EQ(ledger.getItemType("ABC123"), 'R');
    EXPECT_EQ(ledger.getItemType("K101T3000"), 0);  // not in this master
    char exchange[4] = {};
    ledger.getExchangeCode("VNMTST", exchange);
    EXPECT_EQ(std::string(exchange), "UPC");
}

TEST_F(CodeLedgerTest, MissingLibraryAnswersZero) {
    // A library in the program's own folder's "Common" is not the one looked for.
    install.makeDir("bin/Common");
    // The reference library is copied to bin/Common, which is not where libraryPath points, so the
    // load fails.
    std::filesystem::copy_file(TRELLIS_CODELEDGER_LIBRARY,
                               install.at(std::string("bin/Common/") + kCodeLedgerFile));
    {
        ItemMasterLibrary ledger(platform);
        EXPECT_FALSE(ledger.isLoaded());
        EXPECT_EQ(ledger.getItemType("K101T3000"), 0);
        EXPECT_EQ(ledger.isExistStock("005930"), 0);
        char exchange[4] = {};
        EXPECT_EQ(ledger.getExchangeCode("VNMVCB", exchange), 0);
        EXPECT_EQ(std::string(exchange, 4), std::string(4, '\0'));
    }
    // With no library, no function is looked up and every answer is zero.
    EXPECT_EQ(platform.lookups, 0);
    EXPECT_EQ(platform.frees, 0);  // nothing loaded, nothing to let go
}

TEST_F(CodeLedgerTest, LibraryWithoutAFunctionStillAnswersTheOthers) {
    installPartialCodeLedger(install);
    ItemMasterLibrary ledger(platform);
    ASSERT_TRUE(ledger.isLoaded());
    // The partial library answers 'H' and 1 for any code, while its missing GetExchangeCode gives
    // 0 and leaves the buffer zeroed.
    EXPECT_EQ(ledger.getItemType("anything"), 'H');
    EXPECT_EQ(ledger.isExistStock("anything"), 1);
    char exchange[4] = {};
    EXPECT_EQ(ledger.getExchangeCode("VNMVCB", exchange), 0);
    EXPECT_EQ(std::string(exchange, 4), std::string(4, '\0'));
}

TEST_F(CodeLedgerTest, EachQuestionLooksUpItsOwnFunctionByName) {
    installCodeLedger(install);
    ItemMasterLibrary ledger(platform);
    char exchange[4] = {};
    ledger.getItemType("K101T3000");
    ledger.isExistStock("005930");
    ledger.getExchangeCode("VNMSHB", exchange);
    ledger.getItemType(nullptr);  // no code: nothing is called, answer 0
    // The null-code question still looks up GetItemType, so each question does its own lookup with
    // nothing cached; only the call itself is skipped, and the library stays loaded once.
    EXPECT_EQ(platform.names, (std::vector<std::string>{"GetItemType", "IsExistStock",
                                                        "GetExchangeCode", "GetItemType"}));
    EXPECT_EQ(platform.loads, 1);
}

}  // namespace
}  // namespace trellis::test
