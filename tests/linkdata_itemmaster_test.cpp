// Special keys that ask the item-master library: "INDEX_ALL_FOCODE" files a
// code by its item type, "ITEM_CODE" checks that a stock exists.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/codeledger_fixture.h"
#include "support/linkdata_items.h"
#include "support/module_fixture.h"

namespace trellis::test {
namespace {

class ItemMasterKeyTest : public ModuleTest {
protected:
    void SetUp() override { installCodeLedger(install); }

    int32_t store(const std::string& name, const std::string& value,
                  TrellisLinkDataItem* out = nullptr) {
        TrellisLinkDataItem item = linkItem("&" + name, value);
        int32_t r = module->linkData.SetLinkDataItem(&item);
        if (out != nullptr) *out = item;
        return r;
    }
    TrellisLinkDataItem look(const std::string& name) {
        TrellisLinkDataItem item = linkItem("&" + name);
        module->linkData.GetLinkDataItem(&item);
        return item;
    }
};

// Every slot that an item type can file a code into.
const char* const kTypedSlots[] = {
    "OCODE",         "ALL_OPTCODE",    "SOPT_OPTION_CODE",
    "FCODE",         "FUTSP_CODE",     "VKOSPI_FCODE",
    "VKOSPI_SPCODE", "STAR_FUT_CODE",  "STAR_FUT_SP_CODE",
    "SFUTURE_CODE",  "SFUTURESP_CODE", "SECTOR_FCODE",
    "SECTOR_SPCODE", "KOSPI_MFCODE",   "ALL_MOPTCODE",
    "KOSPI_MSPCODE", "KOSPI_MOCODE",   "KRX300_FCODE",
    "KRX300_SPCODE", "STAR_OPT_CODE",
};

TEST_F(ItemMasterKeyTest, IndexCodeIsFiledByItsItemType) {
    struct Case {
        const char* value;  // codes of the reference item master, by type
        char type;
        std::set<std::string> slots;
    };
    const std::vector<Case> cases = {
        {"201T3270", '7', {"OCODE", "ALL_OPTCODE"}},
        {"209T3300", '9', {"SOPT_OPTION_CODE"}},
        {"101T3000", 'H', {"FCODE", "ALL_OPTCODE"}},
        {"401T3T3T", 'I', {"FUTSP_CODE"}},
        {"104T3000", 'K', {"VKOSPI_FCODE"}},
        {"404T3T3T", 'M', {"VKOSPI_SPCODE"}},
        {"106T3000", 'O', {"STAR_FUT_CODE"}},
        {"406T3T3T", 'P', {"STAR_FUT_SP_CODE"}},
        {"111T3000", 'R', {"SFUTURE_CODE"}},
        {"411T3T3T", 'S', {"SFUTURESP_CODE"}},
        {"107T3000", 'X', {"SECTOR_FCODE"}},
        {"407T3T3T", 'Y', {"SECTOR_SPCODE"}},
        {"105T3000", 'a', {"KOSPI_MFCODE", "ALL_MOPTCODE"}},
        {"405T3T3T", 'c', {"KOSPI_MSPCODE"}},
        {"205T3270", 'd', {"KOSPI_MOCODE", "ALL_MOPTCODE"}},
        {"108T3000", 'm', {"KRX300_FCODE"}},
        {"408T3T3T", 'n', {"KRX300_SPCODE"}},
        {"206T3270", 'o', {"STAR_OPT_CODE"}},
        {"175T3000", 'Z', {}},
        {"999T9999", '\0', {}},  // not in the item master
    };
    uint32_t tick = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " type " + c.type);
        platform.tick = ++tick;

        TrellisLinkDataItem item;
        EXPECT_EQ(store("INDEX_ALL_FOCODE", c.value, &item), 0);
        const std::string code = std::string("K") + c.value;
        EXPECT_EQ(keyOf(item), "&INDEX_ALL_FOCODE");
        EXPECT_EQ(valueOf(item), code);
        TrellisLinkDataItem index = look("INDEX_ALL_FOCODE");
        EXPECT_EQ(valueOf(index), code);
        EXPECT_EQ(index.stamp, tick);
        for (const char* slot : kTypedSlots) {
            TrellisLinkDataItem got = look(slot);
            const bool filed = c.slots.count(slot) != 0;
            // Codes differ from case to case: a slot not filed never holds this one.
            if (filed) {
                EXPECT_EQ(valueOf(got), code) << slot;
                EXPECT_EQ(got.stamp, tick) << slot;
            } else {
                EXPECT_NE(valueOf(got), code) << slot;
            }
        }
    }
}

TEST_F(ItemMasterKeyTest, ItemCodeOfTheCheckedRangesMustExist) {
    struct Case {
        const char* code;
        bool accepted;
    };
    const Case cases[] = {
        {"580001", true},  {"590001", false}, {"700010", true},
        {"800001", false}, {"005930", true},  {"123456", true},  // outside "5" to "8": never asked
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store("ITEM_CODE", "PREVIOUS"), 0);
        EXPECT_EQ(store("ITEM_CODE", c.code), c.accepted ? 0 : -1) << c.code;
        EXPECT_EQ(valueOf(look("ITEM_CODE")), c.accepted ? c.code : "PREVIOUS") << c.code;
    }
}

// An item master that is a function of this test: it answers that every
// stock exists and keeps whether the code it was given ended within the
// 128 bytes of a link data value.
class AskedLedgerPlatform : public TestPlatform {
public:
    static inline bool codeTerminated = false;
    static inline int asked = 0;

    static int isExistStock(const char* code) {
        ++asked;
        codeTerminated = std::memchr(code, 0, TRELLIS_LINK_VALUE_SIZE) != nullptr;
        return 1;
    }
    void* loadLibrary(const char*) override { return this; }
    void* libraryFunction(void*, const char* name) override {
        return std::string(name) == "IsExistStock" ? reinterpret_cast<void*>(&isExistStock)
                                                   : nullptr;
    }
    void freeLibrary(void*) override {}
};

TEST(ItemMasterQuestionTest, StockCodeWithoutTerminatorIsAskedAsATerminatedText) {
    AskedLedgerPlatform platform;
    Module module(platform);
    // A caller's value of 128 bytes with no NUL: the library still gets a
    // NUL-terminated code and never reads past the copy.
    TrellisLinkDataItem item = linkItem("&ITEM_CODE");
    std::memset(item.value, '5', sizeof(item.value));
    EXPECT_EQ(module.linkData.SetLinkDataItem(&item), 0);
    EXPECT_EQ(AskedLedgerPlatform::asked, 1);
    EXPECT_TRUE(AskedLedgerPlatform::codeTerminated);
    TrellisLinkDataItem got = linkItem("&ITEM_CODE");
    EXPECT_EQ(module.linkData.GetLinkDataItem(&got), 1);
    EXPECT_EQ(valueOf(got), std::string(31, '5'));
}

}  // namespace
}  // namespace trellis::test
