// The special keys: dispatch, code slots, normalised codes and the families
// that file a code under a narrower key, and the customer slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/linkdata_items.h"
#include "support/module_fixture.h"

namespace trellis::test {
namespace {

class SpecialKeyTest : public ModuleTest {
protected:
    // Pairs the store's return code with the item as the call left it, because a store can rewrite
    // the caller's key and value; for example, "ALL_OPTCODE" with "201S3250" comes back as
    // "&OCODE" with "K201S3250".
    struct Result {
        int32_t result;
        TrellisLinkDataItem item;
    };

    // Stores through the store's export method: 0 when taken, -1 when refused.
    Result store(const std::string& name, const std::string& value) {
        // Every name used here is passed with a leading "&", so the empty name "" reaches the
        // store as a lone "&". The result starts at 0 and is then overwritten by the call.
        Result r{0, linkItem("&" + name, value)};
        r.result = module->linkData.SetLinkDataItem(&r.item);
        return r;
    }
    // Looks up with a caller value full of garbage and a recognisable stamp.
    Result look(const std::string& name) {
        // The value is filled with 'Z' and the stamp set to the sentinel so that a look-up which
        // leaves the item alone can be told from one that filled it. Tests compare the first three
        // bytes with "ZZZ" and the stamp with the sentinel.
        Result r{0, linkItem("&" + name)};
        std::memset(r.item.value, 'Z', sizeof(r.item.value));
        r.item.stamp = 0xDEADBEEF;
        r.result = module->linkData.GetLinkDataItem(&r.item);
        return r;
    }
    // Shorthand for tests that only need the looked-up value, not the return code or stamp.
    std::string text(const std::string& name) { return valueOf(look(name).item); }
    // Shorthand for tests that only need the looked-up stamp.
    uint32_t stamp(const std::string& name) { return look(name).item.stamp; }
};

// Every special key by what serves it, written out here so that a key
// misspelt in the library's list shows; the slot keys with the number of
// characters their slot keeps.
enum class Served {
    Slot,       // a code slot of its own and nothing else
    Unstamped,  // as Slot, with no stamp
    Customer,   // as Slot, emptied by a release
    Code,       // a code slot that checks or normalises codes (case tables below)
    Session,    // the session or the account list (linkdata_session_keys_test.cpp)
    // The library lists such a key, but a look-up gives 0 and leaves the item untouched, and a
    // store gives -1.
    NotServed,
};
// One row of kKeys: a special key's name, what serves it, and, for Slot, Unstamped and Customer
// rows only, how many characters its slot keeps.
struct Key {
    const char* name;
    Served by;
    // Stays 0 for Code, Session and NotServed rows; only the capacity and release tests read it,
    // and they filter those kinds out first.
    size_t kept = 0;
};
// The order of rows matters. The stamp tests store in this order, so "KCODE", the first Slot row,
// gets the first tick. The release test relies on the Customer rows' order for its expected stamps
// and for the neighbour it checks.
const Key kKeys[] = {
    {"KCODE", Served::Slot, 31},
    {"KCODE_KQ", Served::Slot, 31},
    {"SAVE_PASS", Served::Slot, 15},
    {"BP_TIME", Served::Slot, 31},
    {"PC_TIME", Served::Slot, 31},
    {"PC_CURR_DATE", Served::Slot, 31},
    {"PC_CURR_TIME", Served::Slot, 31},
    {"CO_NO", Served::Slot, 31},
    {"TR_BANK", Served::Slot, 31},
    {"ORDER_PRICE", Served::Slot, 15},
    {"ORDER_QUANTITY", Served::Slot, 15},
    {"ORDER_TYPE", Served::Slot, 15},
    {"PRINT_CURR_PAGE", Served::Slot, 31},
    {"OTCBB_CODE", Served::Slot, 31},
    {"FUTSP_CODE", Served::Slot, 31},
    {"KFUTSP_CODE", Served::Slot, 31},
    {"KOPTSP_CODE", Served::Slot, 31},
    {"SOPT_OPTION_CODE", Served::Slot, 31},
    {"OVER_CODE", Served::Slot, 31},
    {"OVER_JISU", Served::Slot, 31},
    {"OVER_DR", Served::Slot, 31},
    {"STAR_OPT_CODE", Served::Slot, 31},
    {"SFUTURE_CODE", Served::Slot, 31},
    {"SFUTURESP_CODE", Served::Slot, 31},
    {"ITEM_CODE_SFUTURE", Served::Slot, 31},
    {"TX_FEE_TYPE", Served::Slot, 1},
    {"YRD_ITEM_CODE", Served::Slot, 31},
    {"YRD_INDEX", Served::Slot, 31},
    {"YRD_ELW", Served::Slot, 31},
    {"VKOSPI_FCODE", Served::Slot, 31},
    {"VKOSPI_SPCODE", Served::Slot, 31},
    {"SECTOR_FCODE", Served::Slot, 31},
    {"SECTOR_SPCODE", Served::Slot, 31},
    {"KRX300_FCODE", Served::Slot, 31},
    {"KRX300_SPCODE", Served::Slot, 31},
    {"KOSPI_MFCODE", Served::Slot, 31},
    {"KOSPI_MOCODE", Served::Slot, 31},
    {"KOSPI_MSPCODE", Served::Slot, 31},
    {"KONEX_CODE", Served::Slot, 31},
    {"NAV_ITEM_NAME", Served::Unstamped, 100},
    {"CTI_ACCOUNT", Served::Customer, 31},
    {"CTI_PASSWORD", Served::Customer, 31},
    {"CTI_USER_LEVEL", Served::Customer, 31},
    {"CTI_CUST_IDENT", Served::Customer, 31},
    {"CTI_CUST_NAME", Served::Customer, 31},
    {"CTI_JOB_GUBUN", Served::Customer, 31},
    {"CTI_BRANCH_NO", Served::Customer, 31},
    {"CTI_CUST_PHONE_NUM", Served::Customer, 31},
    {"INDEX_ALL_FOCODE", Served::Code},
    {"ITEM_CODE", Served::Code},
    {"ALL_OPTCODE", Served::Code},
    {"ALL_MOPTCODE", Served::Code},
    {"STAR_FUT_ALL_CODE", Served::Code},
    {"EURO_FUT_ALL_CODE", Served::Code},
    {"FCODE", Served::Code},
    {"OCODE", Served::Code},
    {"KFCODE", Served::Code},
    {"KOCODE", Served::Code},
    {"ALL_KOPTCODE", Served::Code},
    {"STAR_FUT_CODE", Served::Code},
    {"STAR_FUT_SP_CODE", Served::Code},
    {"EURO_FUT_CODE", Served::Code},
    {"EURO_FUT_SP_CODE", Served::Code},
    {"ELW_CODE", Served::Code},
    {"ACCOUNT", Served::Session},
    {"EMPLOYEE_NO", Served::Session},
    {"USER_NO", Served::Session},
    {"PASSWORD", Served::Session},
    {"HASH_PASSWORD", Served::Session},
    {"BRANCH_NAME", Served::Session},
    {"USER_NAME", Served::Session},
    {"ORDER_PASSWORD", Served::Session},
    {"ORDER_HASH_PASSWORD", Served::Session},
    {"HTS_ID", Served::Session},
    {"BRANCH_PROXY", Served::Session},
    {"BP_DATE", Served::Session},
    {"BP_TIME2", Served::Session},
    {"BP_CURR_DATE", Served::Session},
    {"BP_CURR_TIME", Served::Session},
    {"DEPT_CODE", Served::Session},
    {"TERM_ID", Served::Session},
    {"USER_GROUP", Served::Session},
    {"TERM_POSITION", Served::Session},
    {"TERM_TEAM_CODE", Served::Session},
    {"JUMIN_NUM", Served::Session},
    {"LOGIN_LAST_DATE", Served::Session},
    {"LOGIN_LAST_TIME", Served::Session},
    {"LOGIN_OVERSEA_STATUS", Served::Session},
    {"IS_REGISTERED_PC", Served::Session},
    {"IS_HTS", Served::Session},
    {"IS_SMART", Served::Session},
    {"USER_TYPE", Served::NotServed},
    {"AUTO_JUMUN", Served::NotServed},
};

// Returns the kKeys rows whose kind is in the given list, in table order; an empty list gives an
// empty vector.
std::vector<Key> keysServedBy(std::initializer_list<Served> kinds) {
    std::vector<Key> keys;
    for (const Key& k : kKeys)
        if (std::find(kinds.begin(), kinds.end(), k.by) != kinds.end()) keys.push_back(k);
    return keys;
}

// Checks both directions, so the library's table and kKeys must hold exactly the same set of
// names, each once.
TEST_F(SpecialKeyTest, EveryKeyIsListedOnceAndEveryListedNameIsAKey) {
    uint32_t count = 0;
    // table() hands back the entry array and writes its length through the reference.
    const SpecialKeys::Entry* table = SpecialKeys::table(count);
    std::set<std::string> library;
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_NE(table[i].name, nullptr) << i;
        EXPECT_NE(table[i].handler, nullptr) << table[i].name;
        // set::insert reports false in .second when the name was already present, which is how a
        // duplicate entry in the library shows.
        EXPECT_TRUE(library.insert(table[i].name).second)
            << "twice in the library: " << table[i].name;
    }
    std::set<std::string> listed;
    for (const Key& k : kKeys) {
        EXPECT_TRUE(listed.insert(k.name).second) << "listed twice: " << k.name;
        const SpecialKeys::Entry* e =
            SpecialKeys::find(k.name, static_cast<uint32_t>(std::strlen(k.name)));
        ASSERT_NE(e, nullptr) << "no such key: " << k.name;
        // Checks the name and not just non-null, so a find that returned a different entry sharing
        // a prefix would fail here.
        EXPECT_STREQ(e->name, k.name);
    }
    // Every library name must be listed here; together with the loop above, this makes the two
    // sets equal.
    for (const std::string& name : library)
        EXPECT_EQ(listed.count(name), 1u) << "not listed here: " << name;
}

// A look-up on each key, before anything is stored, must behave as its Served kind says.
TEST_F(SpecialKeyTest, EveryKeyLooksUpAsWhatServesIt) {
    for (const Key& k : kKeys) {
        SCOPED_TRACE(k.name);
        Result r = look(k.name);
        switch (k.by) {
            // An unserved key gives 0 and touches neither the value nor the stamp.
            case Served::NotServed:
                EXPECT_EQ(r.result, 0);
                EXPECT_EQ(r.item.stamp, 0xDEADBEEF);
                EXPECT_EQ(std::string(r.item.value, 3), "ZZZ");
                break;
            // Session and Unstamped keys answer with 1 but write no stamp, so the sentinel
            // survives.
            case Served::Session:
            case Served::Unstamped:
                EXPECT_EQ(r.result, 1);
                EXPECT_EQ(r.item.stamp, 0xDEADBEEF) << "no stamp to report";
                break;
            // Slot, Customer and Code keys report stamp 0, since nothing has been stored in this
            // test.
            default:
                EXPECT_EQ(r.result, 1);
                EXPECT_EQ(r.item.stamp, 0u) << "a slot not stored yet";
                break;
        }
    }
}

// Checks that find honours both the NUL and the bound it is given, and never matches a name on a
// prefix alone.
TEST_F(SpecialKeyTest, EveryNameFindsItsOwnEntryWithinItsBound) {
    uint32_t count = 0;
    const SpecialKeys::Entry* table = SpecialKeys::table(count);
    for (uint32_t i = 0; i < count; ++i) {
        // In a key field: what follows the NUL does not count.
        char field[127];
        std::memset(field, 'Q', sizeof field);
        const size_t n = std::strlen(table[i].name);
        std::memcpy(field, table[i].name, n);
        field[n] = '\0';
        // With the bound at 127, find must stop at the NUL and ignore the 'Q's after it.
        EXPECT_EQ(SpecialKeys::find(field, sizeof field), &table[i]) << table[i].name;
        // A name that fills its bound without a NUL ends at the bound.
        EXPECT_EQ(SpecialKeys::find(table[i].name, static_cast<uint32_t>(n)), &table[i])
            << table[i].name;
        // Rather than assume no match, the expected entry for the shortened name is looked up in
        // the table itself. It stays null unless the shortened name is another key.
        const std::string shorter(table[i].name, n - 1);  // a key itself for "BP_TIME2"
        const SpecialKeys::Entry* expected = nullptr;
        for (uint32_t k = 0; k < count; ++k)
            if (shorter == table[k].name) expected = &table[k];
        // Passing n - 1 as the bound cuts the name by one character; this must find the shorter
        // key if one exists, never the full one.
        EXPECT_EQ(SpecialKeys::find(table[i].name, static_cast<uint32_t>(n - 1)), expected)
            << table[i].name;
        // With the NUL replaced, the name runs into 'Q's up to the bound, e.g. "KCODEQQ…", which
        // must not match "KCODE".
        field[n] = 'Q';
        EXPECT_EQ(SpecialKeys::find(field, sizeof field), nullptr) << table[i].name;
    }
}

// A look-up or store on a name that is not a whole key, exactly as spelt, must neither read nor
// write any slot.
TEST_F(SpecialKeyTest, NamesMatchOnlyAsAWhole) {
    store("KCODE", "005930");
    // A leading part of a key, a longer name, another case and a lone "&"
    // are no keys: the look-up gives 0 and a store changes nothing.
    for (const char* name : {"", "K", "KCOD", "KCODEX", "kcode", "KCODE ", "ITEM", "INDEX_ALL"}) {
        Result r = look(name);
        EXPECT_EQ(r.result, 0) << name;
        EXPECT_EQ(std::string(r.item.value, 3), "ZZZ") << name;
        EXPECT_EQ(r.item.stamp, 0xDEADBEEF) << name;
        // A refused special name gives -1 instead of being filed elsewhere; the check on items()
        // below confirms nothing reached the generic list.
        EXPECT_EQ(store(name, "999999").result, -1) << name;
    }
    EXPECT_EQ(text("KCODE"), "005930");
    // None of the "&" names above ended up as generic link data, including the refused ones.
    EXPECT_TRUE(module->linkData.items().empty());
}

// Each slot-only key must return what was stored in it, with the tick of that store as its stamp.
TEST_F(SpecialKeyTest, PlainSlotsKeepTheirValueAndStamp) {
    uint32_t tick = 100;
    for (const Key& key : keysServedBy({Served::Slot, Served::Unstamped, Served::Customer})) {
        const char* name = key.name;
        // Each key gets its own tick, so a stamp shows which store wrote it.
        platform.tick = ++tick;
        EXPECT_EQ(store(name, "V").result, 0) << name;
        Result r = look(name);
        EXPECT_EQ(r.result, 1) << name;
        EXPECT_EQ(valueOf(r.item), "V") << name;
        // The look-up clears all 128 bytes of the caller's value first.
        EXPECT_EQ(std::string(r.item.value + 1, 127), std::string(127, '\0')) << name;
        // Unstamped slots leave the caller's stamp as it was, so the sentinel remains.
        if (key.by == Served::Unstamped)
            EXPECT_EQ(r.item.stamp, 0xDEADBEEF) << "this slot has no stamp";
        else
            EXPECT_EQ(r.item.stamp, tick) << name;
    }
    // Each key has a slot of its own: the last store did not overwrite others.
    EXPECT_EQ(text("KCODE"), "V");
    // "KCODE" was stored first, at tick 101; finding 101 rather than the last tick shows no later
    // store restamped it.
    EXPECT_EQ(stamp("KCODE"), 101u);
}

// For example, "ORDER_PRICE" keeps 15 characters, so a 16-character value loses its last character
// and a 127-character one keeps only the first 15.
TEST_F(SpecialKeyTest, SlotCapacitiesCutLongValues) {
    // Each slot keeps a value that fills it and cuts one a character longer.
    for (const Key& key : keysServedBy({Served::Slot, Served::Unstamped, Served::Customer})) {
        SCOPED_TRACE(key.name);
        // A value exactly as long as the slot is kept whole.
        EXPECT_EQ(store(key.name, std::string(key.kept, 'f')).result, 0);
        EXPECT_EQ(text(key.name), std::string(key.kept, 'f'));
        EXPECT_EQ(store(key.name, std::string(key.kept + 1, 'x')).result, 0);
        EXPECT_EQ(text(key.name), std::string(key.kept, 'x'));
        // 127 characters is the most a 128-byte value can hold with its NUL; it is still cut to
        // the slot's size.
        EXPECT_EQ(store(key.name, std::string(127, 'y')).result, 0);
        EXPECT_EQ(text(key.name), std::string(key.kept, 'y'));
    }
    // These two Code keys also cut at 31 characters. 'x' is accepted by both checks: it is outside
    // "ITEM_CODE"'s checked range and not below "5" for "ELW_CODE".
    for (const char* name : {"ITEM_CODE", "ELW_CODE"}) {
        EXPECT_EQ(store(name, std::string(127, 'x')).result, 0) << name;
        EXPECT_EQ(text(name), std::string(31, 'x')) << name;
    }
    store("ORDER_PRICE", "12345678901234567890");
    // A 20-digit value keeps its first 15 digits, the capacity listed for "ORDER_PRICE".
    EXPECT_EQ(text("ORDER_PRICE"), "123456789012345");
}

// "CO_NO" is the one slot that starts with a value; its stamp is still 0 until a store.
TEST_F(SpecialKeyTest, CompanyNumberStartsAs012) {
    Result r = look("CO_NO");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(valueOf(r.item), "012");
    EXPECT_EQ(r.item.stamp, 0u);
    EXPECT_EQ(text("KCODE"), "") << "every other slot starts empty";
}

// Stores to unserved keys are refused, and look-ups leave the caller's item untouched.
TEST_F(SpecialKeyTest, KeysThatAreNotServedGiveZero) {
    for (const Key& key : keysServedBy({Served::NotServed})) {
        EXPECT_EQ(store(key.name, "1").result, -1) << key.name;
        Result r = look(key.name);
        EXPECT_EQ(r.result, 0) << key.name;
        EXPECT_EQ(std::string(r.item.value, 3), "ZZZ") << key.name;
    }
}

// "201S3250" has 8 characters, so it gains a leading "K". Its ending "250" is not "000", so it is
// filed under "OCODE", and the caller's key is rewritten to say so.
TEST_F(SpecialKeyTest, OptionCodeTravelsFromFamilyKeyToNarrowerKey) {
    platform.tick = 4242;
    Result r = store("ALL_OPTCODE", "201S3250");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(keyOf(r.item), "&OCODE");
    EXPECT_EQ(valueOf(r.item), "K201S3250");

    Result o = look("OCODE");
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(valueOf(o.item), "K201S3250");
    // The narrower slot takes the store's tick, not a tick of its own.
    EXPECT_EQ(o.item.stamp, 4242u);
    // The family slot and the index slot receive the same code and stamp, while "FCODE" stays
    // empty.
    EXPECT_EQ(text("ALL_OPTCODE"), "K201S3250");
    EXPECT_EQ(text("INDEX_ALL_FOCODE"), "K201S3250");
    EXPECT_EQ(stamp("INDEX_ALL_FOCODE"), 4242u);
    EXPECT_EQ(text("FCODE"), "");
}

// For each family key, a value is either refused outright or normalised, filed under the family
// and a narrower key, and reflected in the caller's key.
TEST_F(SpecialKeyTest, FamilyCodesAreCheckedAndFiledUnderTheirNarrowerKey) {
    struct Case {
        const char* family;
        const char* value;
        const char* key;     // the caller's key afterwards; null: refused
        const char* code;    // the normalised code
        const char* narrow;  // the narrower key that receives it, if any
        bool index;          // the index slot receives it
    };
    // Read each row as family, value given, caller's key afterwards, normalised code, narrower
    // slot, whether the index slot changes. For instance, "101S3000" gains a "K" and, ending in
    // "000", goes to "FCODE".
    const Case cases[] = {
        {"ALL_OPTCODE", "101S3000", "&FCODE", "K101S3000", "FCODE", true},
        {"ALL_OPTCODE", "K201S3250", "&OCODE", "K201S3250", "OCODE", true},
        {"ALL_OPTCODE", "K301S3250", "&OCODE", "K301S3250", "OCODE", true},
        {"ALL_OPTCODE", "K401S3250", "&OCODE", "K401S3250", "OCODE", true},
        {"ALL_OPTCODE", "K401S3000", "&FCODE", "K401S3000", "FCODE", true},
        {"ALL_OPTCODE", "401S3250", "&OCODE", "K401S3250", "OCODE", true},
        // The narrower key follows the ending "000" only, not the product;
        // the first character is not checked.
        {"ALL_OPTCODE", "K101S3001", "&OCODE", "K101S3001", "OCODE", true},
        {"ALL_OPTCODE", "K201S3000", "&FCODE", "K201S3000", "FCODE", true},
        {"ALL_OPTCODE", "K301S3100", "&OCODE", "K301S3100", "OCODE", true},
        {"ALL_OPTCODE", "X101S3000", "&FCODE", "X101S3000", "FCODE", true},
        {"ALL_OPTCODE", "K501S3250", nullptr, nullptr, nullptr, false},
        // Next to the product numbers and the lengths 8 and 9.
        {"ALL_OPTCODE", "K001S3000", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "K111S3000", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "K102S3000", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "K202S3250", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "K311S3250", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "K400S3250", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "102S3000", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "201S325", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "101S30000", nullptr, nullptr, nullptr, false},
        {"ALL_OPTCODE", "K201S32500", nullptr, nullptr, nullptr, false},
        {"ALL_MOPTCODE", "K105S3000", "&KOSPI_MFCODE", "K105S3000", "KOSPI_MFCODE", true},
        {"ALL_MOPTCODE", "K405S3000", "&KOSPI_MSPCODE", "K405S3000", "KOSPI_MSPCODE", true},
        {"ALL_MOPTCODE", "K205S3250", "&KOSPI_MOCODE", "K205S3250", "KOSPI_MOCODE", true},
        {"ALL_MOPTCODE", "K305S3250", "&KOSPI_MOCODE", "K305S3250", "KOSPI_MOCODE", true},
        {"ALL_MOPTCODE", "K105S3250", "&KOSPI_MFCODE", "K105S3250", "KOSPI_MFCODE", true},
        {"ALL_MOPTCODE", "X405S3250", "&KOSPI_MSPCODE", "X405S3250", "KOSPI_MSPCODE", true},
        {"ALL_MOPTCODE", "105S3000", nullptr, nullptr, nullptr, false},  // no "K" rule here
        {"ALL_MOPTCODE", "K101S3000", nullptr, nullptr, nullptr, false},
        {"ALL_MOPTCODE", "K104S3000", nullptr, nullptr, nullptr, false},
        {"ALL_MOPTCODE", "K106S3000", nullptr, nullptr, nullptr, false},
        {"ALL_MOPTCODE", "K115S3000", nullptr, nullptr, nullptr, false},
        {"ALL_MOPTCODE", "K505S3000", nullptr, nullptr, nullptr, false},
        {"ALL_MOPTCODE", "K105S300", nullptr, nullptr, nullptr, false},
        {"ALL_MOPTCODE", "K105S30000", nullptr, nullptr, nullptr, false},
        {"STAR_FUT_ALL_CODE", "K106S3000", "&STAR_FUT_CODE", "K106S3000", "STAR_FUT_CODE", true},
        {"STAR_FUT_ALL_CODE", "K406S3000", "&STAR_FUT_SP_CODE", "K406S3000", "STAR_FUT_SP_CODE",
         true},
        {"STAR_FUT_ALL_CODE", "K206S3250", "&STAR_FUT_ALL_CODE", "K206S3250", nullptr, true},
        {"STAR_FUT_ALL_CODE", "K306S3250", "&STAR_FUT_ALL_CODE", "K306S3250", nullptr, true},
        {"STAR_FUT_ALL_CODE", "X106S3250", "&STAR_FUT_CODE", "X106S3250", "STAR_FUT_CODE", true},
        {"STAR_FUT_ALL_CODE", "K107S3000", nullptr, nullptr, nullptr, false},
        {"STAR_FUT_ALL_CODE", "K105S3000", nullptr, nullptr, nullptr, false},
        {"STAR_FUT_ALL_CODE", "K116S3000", nullptr, nullptr, nullptr, false},
        {"STAR_FUT_ALL_CODE", "K506S3000", nullptr, nullptr, nullptr, false},
        {"STAR_FUT_ALL_CODE", "106S3000", nullptr, nullptr, nullptr, false},
        {"STAR_FUT_ALL_CODE", "K106S30000", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "K107S3000", "&EURO_FUT_CODE", "K107S3000", "EURO_FUT_CODE", false},
        {"EURO_FUT_ALL_CODE", "K407S3000", "&EURO_FUT_SP_CODE", "K407S3000", "EURO_FUT_SP_CODE",
         false},
        {"EURO_FUT_ALL_CODE", "K207S3250", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "X407S3250", "&EURO_FUT_SP_CODE", "X407S3250", "EURO_FUT_SP_CODE",
         false},
        {"EURO_FUT_ALL_CODE", "107S3000", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "K307S3000", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "K106S3000", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "K108S3000", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "K117S3000", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "K107S300", nullptr, nullptr, nullptr, false},
        {"EURO_FUT_ALL_CODE", "K407S30000", nullptr, nullptr, nullptr, false},
    };
    uint32_t tick = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.value);
        // The index slot is reset before each case, so a case that must not reach it (a refusal,
        // or the "EURO_FUT_ALL_CODE" rows) shows by leaving "K999PREV0" there.
        store("INDEX_ALL_FOCODE", "K999PREV0");
        // The family slot's value and stamp before the store let a refusal be checked for changing
        // nothing.
        const std::string familyBefore = text(c.family);
        const uint32_t familyStampBefore = stamp(c.family);
        // The tick moves for every case, so a stamp equal to tick proves this store wrote it.
        platform.tick = ++tick;

        Result r = store(c.family, c.value);
        if (c.key == nullptr) {
            EXPECT_EQ(r.result, -1);
            EXPECT_EQ(keyOf(r.item), std::string("&") + c.family)
                << "a refused store changes nothing";
            // A refused value is not normalised either: "201S325" stays 7 characters without a
            // "K".
            EXPECT_EQ(valueOf(r.item), c.value);
            EXPECT_EQ(text(c.family), familyBefore);
            EXPECT_EQ(stamp(c.family), familyStampBefore);
            EXPECT_EQ(text("INDEX_ALL_FOCODE"), "K999PREV0");
            continue;
        }
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(keyOf(r.item), c.key);
        EXPECT_EQ(valueOf(r.item), c.code);
        EXPECT_EQ(text(c.family), c.code);
        EXPECT_EQ(stamp(c.family), tick);
        // Rows with no narrower key, such as a "STAR_FUT_ALL_CODE" code not ending in "000" with
        // no "4" product, keep the family as the caller's key.
        if (c.narrow != nullptr) {
            EXPECT_EQ(text(c.narrow), c.code);
            EXPECT_EQ(stamp(c.narrow), tick);
        }
        // Only the rows marked index move the index slot; every "EURO_FUT_ALL_CODE" row leaves it
        // alone.
        EXPECT_EQ(text("INDEX_ALL_FOCODE"), c.index ? c.code : "K999PREV0");
    }
}

// Each product number must be accepted, and each one-character neighbour must be refused unless it
// is itself a product of that family.
TEST_F(SpecialKeyTest, FamilyCodesNextToEachProductNumberAreRefused) {
    // Each family's product numbers. A code whose product number differs in
    // one character (one up or one down) is refused unless that makes
    // another product number of the family.
    const std::pair<const char*, std::set<std::string>> families[] = {
        {"ALL_OPTCODE", {"101", "201", "301", "401"}},
        {"ALL_MOPTCODE", {"105", "205", "305", "405"}},
        {"STAR_FUT_ALL_CODE", {"106", "206", "306", "406"}},
        {"EURO_FUT_ALL_CODE", {"107", "407"}},
    };
    for (const auto& [family, products] : families) {
        for (const std::string& product : products) {
            // "S3250" is a fixed 9-character tail after "K" and the product, so only the product
            // varies.
            EXPECT_EQ(store(family, "K" + product + "S3250").result, 0) << family << " " << product;
            for (size_t i = 0; i < product.size(); ++i) {
                for (int step : {-1, 1}) {
                    std::string near = product;
                    // For example, "201" with its first digit lowered becomes "101", which
                    // "ALL_OPTCODE" lists, so 0 is expected; raising its last digit gives "202",
                    // which must be refused.
                    near[i] = static_cast<char>(near[i] + step);
                    const int32_t expected = products.count(near) != 0 ? 0 : -1;
                    EXPECT_EQ(store(family, "K" + near + "S3250").result, expected)
                        << family << " " << near;
                }
            }
        }
    }
}

// Direct stores to "FCODE" and "OCODE" normalise the value in place and check its product. An
// accepted value also fills "ALL_OPTCODE" and the index slot; a refused one clears both slots.
TEST_F(SpecialKeyTest, FuturesAndOptionKeysNormaliseAndCheckTheProduct) {
    struct Case {
        const char* name;
        const char* value;
        bool accepted;
        const char* callerValue;  // the caller's value afterwards
    };
    const Case cases[] = {
        {"FCODE", "101S3000", true, "K101S3000"},
        {"FCODE", "K101S3000", true, "K101S3000"},
        {"FCODE", "K101S3250", true, "K101S3250"},  // the ending is not checked
        {"FCODE", "K201S3250", false, "K201S3250"},
        {"FCODE", "201S3250", false, "K201S3250"},
        // Next to the "K101" prefix: each of its characters changed.
        {"FCODE", "J101S3000", false, "J101S3000"},
        {"FCODE", "k101S3000", false, "k101S3000"},
        {"FCODE", "K001S3000", false, "K001S3000"},
        {"FCODE", "K111S3000", false, "K111S3000"},
        {"FCODE", "K100S3000", false, "K100S3000"},
        {"FCODE", "K102S3000", false, "K102S3000"},
        {"FCODE", "102S3000", false, "K102S3000"},
        {"FCODE", "K10S30000", false, "K10S30000"},  // a leading part of the prefix
        // Next to the lengths: 7 and 10 stay as they are, 9 without "K" is
        // not prefixed, 8 beginning with "K" gets a second one.
        {"FCODE", "101S300", false, "101S300"},
        {"FCODE", "101S30000", false, "101S30000"},
        {"FCODE", "K101S30000", false, "K101S30000"},
        {"FCODE", "K101S300", false, "KK101S300"},
        {"OCODE", "201S3250", true, "K201S3250"},
        {"OCODE", "301S3250", true, "K301S3250"},
        {"OCODE", "K301S3250", true, "K301S3250"},
        {"OCODE", "K201S3000", true, "K201S3000"},
        {"OCODE", "K101S3000", false, "K101S3000"},
        {"OCODE", "K401S3250", false, "K401S3250"},
        {"OCODE", "J201S3250", false, "J201S3250"},
        {"OCODE", "J301S3250", false, "J301S3250"},
        {"OCODE", "K211S3250", false, "K211S3250"},
        {"OCODE", "K311S3250", false, "K311S3250"},
        {"OCODE", "K202S3250", false, "K202S3250"},
        {"OCODE", "K302S3250", false, "K302S3250"},
        {"OCODE", "K200S3250", false, "K200S3250"},
        {"OCODE", "K20S32500", false, "K20S32500"},
        {"OCODE", "201S325", false, "201S325"},
        {"OCODE", "201S32500", false, "201S32500"},
        {"OCODE", "K301S32500", false, "K301S32500"},
        {"OCODE", "K201S325", false, "KK201S325"},
    };
    uint32_t tick = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // The key's own slot is seeded with a value it accepts, so that clearing on refusal can be
        // seen; the ASSERT stops the case if even that seed fails.
        ASSERT_EQ(store(c.name, c.name == std::string("FCODE") ? "K101OLD00" : "K201OLD00").result,
                  0);
        store("ALL_OPTCODE", "K201ALL00");
        store("INDEX_ALL_FOCODE", "K999PREV0");
        // The stamp of an unrelated code slot, which no case here may change.
        const uint32_t euroStamp = stamp("EURO_FUT_CODE");
        platform.tick = ++tick;

        Result r = store(c.name, c.value);
        EXPECT_EQ(r.result, c.accepted ? 0 : -1);
        // Unlike the family keys, a direct store never rewrites the caller's key.
        EXPECT_EQ(keyOf(r.item), std::string("&") + c.name);
        // The value is normalised even when refused. "201S3250" on "FCODE" comes back as
        // "K201S3250" with -1, and "K101S300", being 8 characters, gains a second "K".
        EXPECT_EQ(valueOf(r.item), c.callerValue);
        if (c.accepted) {
            // On acceptance, the key's own slot and "ALL_OPTCODE" hold the same code with the same
            // tick.
            for (const char* slot : {c.name, "ALL_OPTCODE"}) {
                EXPECT_EQ(text(slot), c.callerValue) << slot;
                EXPECT_EQ(stamp(slot), tick) << slot;
            }
            EXPECT_EQ(text("INDEX_ALL_FOCODE"), c.callerValue);
        } else {
            // A refused store has already cleared both slots.
            EXPECT_EQ(text(c.name), "");
            EXPECT_EQ(text("ALL_OPTCODE"), "");
            EXPECT_EQ(text("INDEX_ALL_FOCODE"), "K999PREV0");
        }
        // Neither acceptance nor refusal touches "EURO_FUT_CODE".
        EXPECT_EQ(stamp("EURO_FUT_CODE"), euroStamp);
    }
}

// The stock-derivative keys rebuild short codes into 9 characters. Four characters x become "21" x
// "000", e.g. "1234" to "211234000". Eight characters starting "5" or "6" lose that digit behind
// "22" or "23", e.g. "61234567" to "231234567".
TEST_F(SpecialKeyTest, StockDerivativeCodes) {
    struct Case {
        const char* name;
        const char* value;
        const char* key;   // the caller's key afterwards; null: refused
        const char* code;  // the caller's value afterwards
    };
    const Case cases[] = {
        {"KFCODE", "1234", "&KFCODE", "211234000"},
        {"KFCODE", "ABCD", "&KFCODE", "21ABCD000"},  // any four characters
        {"KFCODE", "211234000", "&KFCODE", "211234000"},
        {"KFCODE", "211234567", "&KFCODE", "211234567"},  // the ending is not checked
        {"KFCODE", "221234567", nullptr, "221234567"},
        // Next to the "21" prefix and the lengths 4 and 9.
        {"KFCODE", "201234000", nullptr, "201234000"},
        {"KFCODE", "311234000", nullptr, "311234000"},
        {"KFCODE", "2X1234000", nullptr, "2X1234000"},
        {"KFCODE", "123", nullptr, "123"},
        {"KFCODE", "12345", nullptr, "12345"},
        {"KFCODE", "21123400", nullptr, "21123400"},
        {"KFCODE", "2112340000", nullptr, "2112340000"},
        {"KOCODE", "51234567", "&KOCODE", "221234567"},
        {"KOCODE", "61234567", "&KOCODE", "231234567"},
        {"KOCODE", "221234567", "&KOCODE", "221234567"},
        {"KOCODE", "231234000", "&KOCODE", "231234000"},
        // Next to the "5" and "6" rules: other first characters give an empty value.
        {"KOCODE", "41234567", nullptr, ""},
        {"KOCODE", "71234567", nullptr, ""},
        {"KOCODE", "22123456", nullptr, ""},
        {"KOCODE", "5123456", nullptr, "5123456"},
        {"KOCODE", "512345678", nullptr, "512345678"},
        // Next to the "22" and "23" prefixes and the length 9.
        {"KOCODE", "211234000", nullptr, "211234000"},
        {"KOCODE", "241234567", nullptr, "241234567"},
        {"KOCODE", "321234567", nullptr, "321234567"},
        {"KOCODE", "131234567", nullptr, "131234567"},
        {"KOCODE", "2212345670", nullptr, "2212345670"},
        {"ALL_KOPTCODE", "61234567", "&KOCODE", "231234567"},
        {"ALL_KOPTCODE", "51234000", "&KFCODE", "221234000"},
        {"ALL_KOPTCODE", "2123", "&KFCODE", "212123000"},
        {"ALL_KOPTCODE", "211234000", "&KFCODE", "211234000"},
        {"ALL_KOPTCODE", "231234567", "&KOCODE", "231234567"},
        // The narrower key follows the ending "000" only, not the prefix.
        {"ALL_KOPTCODE", "211234001", "&KOCODE", "211234001"},
        {"ALL_KOPTCODE", "211234100", "&KOCODE", "211234100"},
        {"ALL_KOPTCODE", "231234000", "&KFCODE", "231234000"},
        {"ALL_KOPTCODE", "2X1234000", "&KFCODE", "2X1234000"},
        // Next to the first character "2" and the lengths 4, 8 and 9.
        {"ALL_KOPTCODE", "3123", nullptr, "3123"},
        {"ALL_KOPTCODE", "1123", nullptr, "1123"},
        {"ALL_KOPTCODE", "212", nullptr, "212"},
        {"ALL_KOPTCODE", "21234", nullptr, "21234"},
        {"ALL_KOPTCODE", "41234567", nullptr, "41234567"},
        {"ALL_KOPTCODE", "71234567", nullptr, "71234567"},
        {"ALL_KOPTCODE", "5123456", nullptr, "5123456"},
        {"ALL_KOPTCODE", "512345678", nullptr, "512345678"},
        {"ALL_KOPTCODE", "311234000", nullptr, "311234000"},
        {"ALL_KOPTCODE", "121234000", nullptr, "121234000"},
        {"ALL_KOPTCODE", "21123400", nullptr, "21123400"},
        {"ALL_KOPTCODE", "2112340000", nullptr, "2112340000"},
    };
    uint32_t tick = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // Refusals differ by key: the family key leaves every slot alone, while "KFCODE" and
        // "KOCODE" clear their own slot and "ALL_KOPTCODE".
        const bool family = c.name == std::string("ALL_KOPTCODE");
        // Seeds for both narrower slots, so the family refusal branch can see they stayed put.
        store("KFCODE", "21OLD0000");
        store("KOCODE", "22OLD0000");
        store("INDEX_ALL_FOCODE", "K999PREV0");
        const std::string allBefore = text("ALL_KOPTCODE");
        platform.tick = ++tick;

        Result r = store(c.name, c.value);
        EXPECT_EQ(r.result, c.key ? 0 : -1);
        // A refusal leaves the caller's key as given; only an accepted "ALL_KOPTCODE" store
        // rewrites it to "&KFCODE" or "&KOCODE".
        EXPECT_EQ(keyOf(r.item), c.key ? c.key : std::string("&") + c.name);
        // The caller's value is compared even on refusal, where it may have been rewritten; an
        // 8-character "KOCODE" value starting with neither "5" nor "6", e.g. "41234567", comes
        // back empty.
        EXPECT_EQ(valueOf(r.item), c.code);
        EXPECT_EQ(text("INDEX_ALL_FOCODE"), "K999PREV0")
            << "stock derivatives never reach the index slot";
        if (c.key != nullptr) {
            // The narrower key is read back from the rewritten caller key; for "KFCODE" and
            // "KOCODE" it is the key itself.
            const std::string narrow = keyOf(r.item).substr(1);
            EXPECT_EQ(text(narrow), c.code);
            EXPECT_EQ(stamp(narrow), tick);
            // Every accepted stock-derivative code also lands in "ALL_KOPTCODE" with the same
            // tick.
            EXPECT_EQ(text("ALL_KOPTCODE"), c.code);
            EXPECT_EQ(stamp("ALL_KOPTCODE"), tick);
        } else if (family) {
            EXPECT_EQ(text("ALL_KOPTCODE"), allBefore);
            EXPECT_EQ(text("KFCODE"), "21OLD0000");
            EXPECT_EQ(text("KOCODE"), "22OLD0000");
        } else {
            EXPECT_EQ(text(c.name), "");
            EXPECT_EQ(text("ALL_KOPTCODE"), "");
        }
    }
}

// These keys only check a value. A refusal keeps the previous value, and except for
// "STAR_FUT_SP_CODE" it also keeps the previous stamp.
TEST_F(SpecialKeyTest, CheckedSlotKeysRefuseWrongForms) {
    struct Case {
        const char* name;
        const char* value;
        bool accepted;
    };
    // The "ELW_CODE" rows: "\x7F" is accepted, but "\x80" and "\xB0\xA1" are refused, because as
    // signed characters their first bytes are negative and so below "5".
    const Case cases[] = {
        {"STAR_FUT_CODE", "K106S3000", true},
        {"STAR_FUT_CODE", "K106S3250", true},
        {"STAR_FUT_CODE", "K406S3000", false},
        {"STAR_FUT_CODE", "J106S3000", false},
        {"STAR_FUT_CODE", "K006S3000", false},
        {"STAR_FUT_CODE", "K116S3000", false},
        {"STAR_FUT_CODE", "K107S3000", false},
        {"STAR_FUT_CODE", "K10S30000", false},
        {"STAR_FUT_CODE", "K106S300", false},
        {"STAR_FUT_CODE", "K106S30000", false},
        {"STAR_FUT_CODE", "106S3000", false},
        {"STAR_FUT_SP_CODE", "K406S3000", true},
        {"STAR_FUT_SP_CODE", "K106S3000", false},
        {"STAR_FUT_SP_CODE", "J406S3000", false},
        {"STAR_FUT_SP_CODE", "K306S3000", false},
        {"STAR_FUT_SP_CODE", "K416S3000", false},
        {"STAR_FUT_SP_CODE", "K407S3000", false},
        {"STAR_FUT_SP_CODE", "K406S300", false},
        {"STAR_FUT_SP_CODE", "K406S30000", false},
        {"STAR_FUT_SP_CODE", "406S3000", false},
        {"EURO_FUT_CODE", "K107S3000", true},
        {"EURO_FUT_CODE", "X1ANYTHIN", true},
        {"EURO_FUT_CODE", "K407S3000", false},
        {"EURO_FUT_CODE", "K207S3000", false},
        {"EURO_FUT_CODE", "1K07S3000", false},
        {"EURO_FUT_CODE", "K107S300", false},
        {"EURO_FUT_CODE", "K107S30000", false},
        {"EURO_FUT_SP_CODE", "K407S3000", true},
        {"EURO_FUT_SP_CODE", "X4ANYTHIN", true},
        {"EURO_FUT_SP_CODE", "K107S3000", false},
        {"EURO_FUT_SP_CODE", "K307S3000", false},
        {"EURO_FUT_SP_CODE", "K507S3000", false},
        {"EURO_FUT_SP_CODE", "4K07S3000", false},
        {"EURO_FUT_SP_CODE", "K407S300", false},
        {"EURO_FUT_SP_CODE", "K407S30000", false},
        // The first byte read as a signed character against "5".
        {"ELW_CODE", "5A1234", true},
        {"ELW_CODE", "5", true},
        {"ELW_CODE", "9", true},
        {"ELW_CODE", ":", true},
        {"ELW_CODE", "J12345", true},
        {"ELW_CODE", "\x7F", true},
        {"ELW_CODE", "412345", false},
        {"ELW_CODE", "4", false},
        {"ELW_CODE", "\x80", false},
        {"ELW_CODE", "\xB0\xA1", false},
    };
    // A value each key is known to accept, stored before every case so that a refusal has
    // something to keep.
    const std::map<std::string, const char*> kAccepted = {{"STAR_FUT_CODE", "K106OLD00"},
                                                          {"STAR_FUT_SP_CODE", "K406OLD00"},
                                                          {"EURO_FUT_CODE", "K107OLD00"},
                                                          {"EURO_FUT_SP_CODE", "K407OLD00"},
                                                          {"ELW_CODE", "5OLD"}};
    uint32_t tick = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // The seed and the store under test get different ticks, so a renewed stamp can be told
        // from the one kept.
        platform.tick = ++tick;
        ASSERT_EQ(store(c.name, kAccepted.at(c.name)).result, 0);
        const std::string before = text(c.name);
        const uint32_t stampBefore = stamp(c.name);
        platform.tick = ++tick;

        EXPECT_EQ(store(c.name, c.value).result, c.accepted ? 0 : -1);
        // An accepted value is stored as given, with no normalising, so the slot reads back
        // c.value.
        EXPECT_EQ(text(c.name), c.accepted ? c.value : before);
        // A refused "STAR_FUT_SP_CODE" store still renews the stamp.
        const bool renewed = c.accepted || c.name == std::string("STAR_FUT_SP_CODE");
        EXPECT_EQ(stamp(c.name), renewed ? tick : stampBefore);
    }
}

// On its own, "INDEX_ALL_FOCODE" normalises like the option keys but fills only its own slot and
// keeps its key.
TEST_F(SpecialKeyTest, IndexCodeWithoutItemMasterFillsOnlyTheIndexSlot) {
    platform.tick = 777;
    Result r = store("INDEX_ALL_FOCODE", "101S3000");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(keyOf(r.item), "&INDEX_ALL_FOCODE");
    // "101S3000" is 8 characters, so a "K" is put in front.
    EXPECT_EQ(valueOf(r.item), "K101S3000");
    Result idx = look("INDEX_ALL_FOCODE");
    EXPECT_EQ(idx.result, 1);
    EXPECT_EQ(valueOf(idx.item), "K101S3000");
    EXPECT_EQ(idx.item.stamp, 777u) << "the index slot has its own stamp";
    for (const char* other : {"FCODE", "OCODE", "ALL_OPTCODE", "ITEM_CODE"})
        EXPECT_EQ(text(other), "") << other;
}

// Only an 8-character value gets a "K" in front, even one already starting with "K", e.g.
// "K101S300" to "KK101S300". Values of 7, 9 or more characters pass unchanged apart from the
// 31-character cut.
TEST_F(SpecialKeyTest, IndexCodeGetsItsKOnlyAtEightCharacters) {
    struct Case {
        std::string value;
        std::string code;  // the caller's value and the index slot afterwards
    };
    const Case cases[] = {
        {"101S3000", "K101S3000"},
        {"ABCDEFGH", "KABCDEFGH"},
        {"101S300", "101S300"},
        {"101S30000", "101S30000"},
        {"K101S3000", "K101S3000"},
        {"K101S300", "KK101S300"},
        // Other values are taken as they are, cut to 31 characters.
        {std::string(30, '7'), std::string(30, '7')},
        {std::string(31, '7'), std::string(31, '7')},
        {std::string(32, '7'), std::string(31, '7')},
        {std::string(40, '7'), std::string(31, '7')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Result r = store("INDEX_ALL_FOCODE", c.value);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(valueOf(r.item), c.code);
        EXPECT_EQ(text("INDEX_ALL_FOCODE"), c.code);
    }
}

// Codes whose first character is outside "5" to "8" are accepted as given.
TEST_F(SpecialKeyTest, ItemCodeOutsideTheCheckedRangesNeedsNoItemMaster) {
    for (const char* code : {"005930", "900110", "A12345", "4"}) {
        EXPECT_EQ(store("ITEM_CODE", code).result, 0) << code;
        EXPECT_EQ(text("ITEM_CODE"), code);
    }
    // Without an item master no code of the ranges "5" to "8" exists.
    for (const char* code : {"500001", "600001", "700001", "800001"}) {
        EXPECT_EQ(store("ITEM_CODE", code).result, -1) << code;
        // The slot still holds "4", the last accepted code, so these refusals overwrote nothing.
        EXPECT_EQ(text("ITEM_CODE"), "4");
    }
}

// For each pair, a store to the first key must not move the second key's value or stamp.
TEST_F(SpecialKeyTest, KeysSharingNoSlotOrStamp) {
    // Pairs of keys whose stores must not show through each other.
    const std::pair<const char*, const char*> pairs[] = {
        {"OTCBB_CODE", "ITEM_CODE_SFUTURE"},
        {"KONEX_CODE", "ALL_MOPTCODE"},
        {"ITEM_CODE", "INDEX_ALL_FOCODE"},
    };
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(std::string(a) + " / " + b);
        const std::string textB = text(b);
        const uint32_t stampB = stamp(b);
        // The tick advances, so a stamp written to b by a's store would differ from stampB.
        platform.tick += 10;
        store(a, "005930");
        EXPECT_EQ(text(b), textB);
        EXPECT_EQ(stamp(b), stampB);
    }
}

// ClearCtiLinkData empties the generic item list but leaves both the customer slots and "CO_NO" as
// they were.
TEST_F(SpecialKeyTest, CustomerSlotsSurviveClearingOfLinkData) {
    store("CTI_CUST_NAME", "Hong Gildong");
    // Without the leading "&", this name goes into the generic item list instead of a special
    // slot.
    TrellisLinkDataItem generic = linkItem("ITEM_CODE", "005930");
    module->linkData.SetLinkDataItem(&generic);
    module->linkData.ClearCtiLinkData();
    EXPECT_TRUE(module->linkData.items().empty());
    EXPECT_EQ(text("CTI_CUST_NAME"), "Hong Gildong");
    EXPECT_EQ(text("CO_NO"), "012");
}

// ReleaseLinkDataItem2 empties a customer slot found by its exact name, keeping the stamp; every
// other name, partial or not a customer key, is left as it was.
TEST_F(SpecialKeyTest, ReleaseEmptiesOneCustomerSlotAndKeepsItsStamp) {
    uint32_t tick = 300;
    const std::vector<Key> customers = keysServedBy({Served::Customer});
    for (const Key& key : customers) {
        platform.tick = ++tick;
        // The customers are stored in kKeys order at ticks 301, 302 and so on, each with a value
        // naming its key.
        store(key.name, std::string("v-") + key.name);
    }
    // The lambda builds an item holding the given key, with no value, and returns the release's
    // result.
    auto release = [this](const std::string& key) {
        TrellisLinkDataItem item = linkItem(key);
        return module->linkData.ReleaseLinkDataItem2(&item);
    };
    // Leading parts of a name (a lone "&" too) and longer names clear nothing.
    for (const char* partial : {"&", "&CTI_", "&CTI_CUST", "&CTI_PASSWORD_X", "&CTI_ACCOUNT "})
        EXPECT_EQ(release(partial), 1) << partial;
    for (const Key& key : customers)
        EXPECT_EQ(text(key.name), std::string("v-") + key.name) << key.name;

    // Each release empties its own slot, not the next one; the stamp stays.
    for (size_t i = 0; i < customers.size(); ++i) {
        SCOPED_TRACE(customers[i].name);
        EXPECT_EQ(release(std::string("&") + customers[i].name), 1);
        Result r = look(customers[i].name);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(valueOf(r.item), "");
        // The i-th customer was stored at tick 301 + i; a release that kept the stamp still
        // reports that tick.
        EXPECT_EQ(r.item.stamp, 301u + i);
        // The next customer in table order must still hold its value after this release.
        if (i + 1 < customers.size()) {
            EXPECT_EQ(text(customers[i + 1].name), std::string("v-") + customers[i + 1].name);
        }
    }

    // Only customer slots are emptied by a release.
    for (const Key& key : keysServedBy({Served::Slot, Served::Unstamped})) {
        store(key.name, "kept");
        EXPECT_EQ(release(std::string("&") + key.name), 1) << key.name;
        // The value read back is cut to the slot's size: "TX_FEE_TYPE" keeps 1 character, so
        // "kept" reads back as "k".
        EXPECT_EQ(text(key.name), std::string("kept").substr(0, key.kept)) << key.name;
    }

    // Only a release empties a customer slot: an empty value is refused.
    store("CTI_PASSWORD", "again");
    // An empty value is refused, so a store cannot stand in for a release; the slot keeps "again".
    EXPECT_EQ(store("CTI_PASSWORD", "").result, -1);
    EXPECT_EQ(text("CTI_PASSWORD"), "again");
}

}  // namespace
}  // namespace trellis::test
