// The link data store: generic items kept in an ordered list, the listing,
// releases, the store's side of special keys and the trace line.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/linkdata_items.h"
#include "support/module_fixture.h"

namespace trellis::test {
namespace {

class LinkStoreTest : public ModuleTest {
protected:
    LinkData& store() { return module->linkData; }

    // Keys without "&" go to the generic list, where a store returns the item's index, 0 for a
    // removal, or -1.
    int32_t set(const std::string& key, const std::string& value, int32_t tag = 0,
                int32_t mode = 0) {
        TrellisLinkDataItem item = linkItem(key, value, tag, mode);
        return store().SetLinkDataItem(&item);
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const auto& item : store().items()) out.push_back(keyOf(item));
        return out;
    }
    std::string list(const std::string& filter, uint32_t size = 512, int32_t* result = nullptr) {
        // The filter is read from the same buffer the listing is written into. The 16 extra '#'
        // bytes past size act as guards, and the whole buffer is returned so tests can check that
        // nothing was written beyond size.
        std::vector<char> buf(size + 16, '#');
        std::memcpy(buf.data(), filter.c_str(), filter.size() + 1);
        int32_t r = store().GetLinkDataList(buf.data(), size);
        if (result != nullptr) *result = r;
        return std::string(buf.data(), size + 16);
    }
};

TEST_F(LinkStoreTest, StoreGivesIndexAndOverwriteKeepsPlaceAndRenewsStamp) {
    platform.tick = 5000;
    // Each new key is appended, so ITEM_CODE gets index 0 and ACCOUNT gets index 1.
    EXPECT_EQ(set("ITEM_CODE", "005930"), 0);
    EXPECT_EQ(set("ACCOUNT", "12345678901"), 1);

    platform.tick = 9000;
    TrellisLinkDataItem again = linkItem("ITEM_CODE", "000660", 4, 1);
    std::memcpy(again.reserved, "RESERVED", 8);
    again.stamp = 77;
    // The overwrite returns the existing index 0 and takes tag, mode and reserved from the caller.
    // The stamp comes from the tick, 9000, not from the caller's 77.
    EXPECT_EQ(store().SetLinkDataItem(&again), 0);
    EXPECT_EQ(again.stamp, 77u) << "the caller's record is not changed on the generic path";

    ASSERT_EQ(keys(), (std::vector<std::string>{"ITEM_CODE", "ACCOUNT"}));
    const TrellisLinkDataItem& stored = store().items()[0];
    EXPECT_EQ(valueOf(stored), "000660");
    EXPECT_EQ(stored.stamp, 9000u);
    EXPECT_EQ(stored.tag, 4);
    EXPECT_EQ(stored.mode, 1);
    EXPECT_EQ(std::memcmp(stored.reserved, "RESERVED", 8), 0);
    // The other item keeps the stamp of its own store, 5000.
    EXPECT_EQ(store().items()[1].stamp, 5000u);
}

TEST_F(LinkStoreTest, EmptyValueRemovesTheKeyAndLaterItemsMoveForward) {
    for (const char* k : {"A", "B", "C", "D", "E"}) set(k, "v");
    // Removing D from A..E shifts E from index 4 to index 3, which the look-up below returns.
    EXPECT_EQ(set("D", ""), 0) << "a removal reports 0, not the index it had";
    EXPECT_EQ(keys(), (std::vector<std::string>{"A", "B", "C", "E"}));
    TrellisLinkDataItem e = linkItem("E");
    EXPECT_EQ(store().GetLinkDataItem(&e), 3);

    // An empty value for a key that is not present is refused and adds nothing.
    EXPECT_EQ(set("NEW", ""), -1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"A", "B", "C", "E"}));
}

TEST_F(LinkStoreTest, LookUpReadsUntilTakenWithModeTwo) {
    set("X", "first");
    platform.tick = 2222;
    set("ITEM_CODE", "005930", 9, 0);

    TrellisLinkDataItem probe = linkItem("ITEM_CODE", "", 5, 0);
    // Returns ITEM_CODE's index, 1, and copies only its value and stamp into the caller's record.
    EXPECT_EQ(store().GetLinkDataItem(&probe), 1);
    EXPECT_EQ(valueOf(probe), "005930");
    EXPECT_EQ(probe.stamp, 2222u);
    EXPECT_EQ(probe.tag, 5) << "tag, mode and key of the caller stay";
    EXPECT_EQ(store().items().size(), 2u);

    // Only the mode 2 itself takes: the release bit and other modes with
    // bit 1 set leave the item.
    for (int32_t mode : {1, 3, 6, -1}) {
        probe = linkItem("ITEM_CODE", "", 0, mode);
        EXPECT_EQ(store().GetLinkDataItem(&probe), 1) << mode;
        EXPECT_EQ(store().items().size(), 2u) << mode;
    }

    // Mode exactly 2 copies the value out, then removes the item; X stays.
    probe = linkItem("ITEM_CODE", "", 0, 2);
    EXPECT_EQ(store().GetLinkDataItem(&probe), 1);
    EXPECT_EQ(valueOf(probe), "005930");
    EXPECT_EQ(keys(), (std::vector<std::string>{"X"}));

    probe = linkItem("ITEM_CODE", "untouched", 0, 0);
    probe.stamp = 3;
    // On a miss the caller's value and stamp are left as they were.
    EXPECT_EQ(store().GetLinkDataItem(&probe), -1);
    EXPECT_EQ(valueOf(probe), "untouched");
    EXPECT_EQ(probe.stamp, 3u);
}

TEST_F(LinkStoreTest, BlankValueIsHandedOutOnce) {
    set("SPACES", "   ");
    set("TAB", "\t");
    TrellisLinkDataItem probe = linkItem("SPACES");
    // A value made only of spaces is handed back with its index, 0, and removed in the same call.
    // TAB then moves to index 0, so its look-up below also returns 0.
    EXPECT_EQ(store().GetLinkDataItem(&probe), 0);
    EXPECT_EQ(valueOf(probe), "   ");
    EXPECT_EQ(keys(), (std::vector<std::string>{"TAB"}));

    probe = linkItem("SPACES");
    EXPECT_EQ(store().GetLinkDataItem(&probe), -1);
    probe = linkItem("TAB");
    EXPECT_EQ(store().GetLinkDataItem(&probe), 0);
    EXPECT_EQ(keys(), (std::vector<std::string>{"TAB"})) << "only spaces count as blank";
}

TEST_F(LinkStoreTest, KeysAreComparedExactlyAndByCase) {
    set("ITEM_CODE", "005930");
    for (const char* other : {"item_code", "ITEM_COD", "ITEM_CODE ", "ITEM_CODEX"}) {
        TrellisLinkDataItem probe = linkItem(other);
        EXPECT_EQ(store().GetLinkDataItem(&probe), -1) << other;
    }
}

// Release returns the item's index without copying anything. KEY sits at 1 behind FIRST, hence 1.
// Mode 2 has bit 0 clear and keeps the item, while -1 has every bit set and removes it.
TEST_F(LinkStoreTest, ReleaseRemovesOnlyWithBitZeroOfMode) {
    struct Case {
        int32_t mode;
        bool removed;
    };
    for (const Case& c :
         {Case{0, false}, Case{2, false}, Case{1, true}, Case{3, true}, Case{-1, true}}) {
        // Each case starts from an empty list so the index and size checks are absolute.
        store().clearAll();
        set("FIRST", "1");
        set("KEY", "v");
        TrellisLinkDataItem item = linkItem("KEY", "", 0, c.mode);
        EXPECT_EQ(store().ReleaseLinkDataItem(&item), 1) << c.mode;
        EXPECT_EQ(store().items().size(), c.removed ? 1u : 2u) << c.mode;
        EXPECT_EQ(valueOf(item), "") << "nothing is copied into the caller's record";
    }
    TrellisLinkDataItem missing = linkItem("MISSING", "", 0, 1);
    EXPECT_EQ(store().ReleaseLinkDataItem(&missing), -1);
}

TEST_F(LinkStoreTest, ReleasesOfSpecialKeys) {
    set("KEY", "v");
    TrellisLinkDataItem special = linkItem("&KEY", "", 0, 1);
    // A special-key release reports 1 yet leaves the generic KEY in the list.
    EXPECT_EQ(store().ReleaseLinkDataItem(&special), 1);
    EXPECT_EQ(store().items().size(), 1u);

    TrellisLinkDataItem generic = linkItem("KEY");
    // ReleaseLinkDataItem2 returns 0 for a generic key and 1 for a special name that has no slot;
    // neither call changes the list.
    EXPECT_EQ(store().ReleaseLinkDataItem2(&generic), 0);
    TrellisLinkDataItem noSlot = linkItem("&NO_SUCH_SLOT");
    EXPECT_EQ(store().ReleaseLinkDataItem2(&noSlot), 1);
    EXPECT_EQ(store().items().size(), 1u);
}

TEST_F(LinkStoreTest, SpecialKeysNeverEnterTheListAndEmptyValuesAreRefused) {
    // "&SAVE_PASS" reaches its slot even with an empty value and reports 0.
    EXPECT_EQ(set("&SAVE_PASS", "secret"), 0);
    EXPECT_EQ(set("&SAVE_PASS", ""), 0);
    TrellisLinkDataItem probe = linkItem("&SAVE_PASS", "old");
    EXPECT_EQ(store().GetLinkDataItem(&probe), 1);
    EXPECT_EQ(valueOf(probe), "");

    // Any other special key with an empty value stops before its slot.
    EXPECT_EQ(set("&CTI_PASSWORD", "pw"), 0);
    EXPECT_EQ(set("&CTI_PASSWORD", ""), -1);
    probe = linkItem("&CTI_PASSWORD");
    store().GetLinkDataItem(&probe);
    EXPECT_EQ(valueOf(probe), "pw");

    EXPECT_EQ(set("&NO_SUCH_KEY", "x"), -1);

    // Only the whole name "&SAVE_PASS" is that slot: its near misses are
    // keys of no slot, refused with or without a value.
    for (const char* key :
         {"&SAVE_PASSX", "&SAVE_PASS ", "&SAVE_PAS", "&SAVE_PASS_", "&SAVE_PASSWORD"})
        for (const char* value : {"secret", ""})
            EXPECT_EQ(set(key, value), -1) << key << "=" << value;
    probe = linkItem("&SAVE_PASS");
    EXPECT_EQ(store().GetLinkDataItem(&probe), 1);
    EXPECT_EQ(valueOf(probe), "") << "a near miss reached the slot";
    EXPECT_TRUE(store().items().empty());
}

TEST_F(LinkStoreTest, ListingFiltersByKeyPrefix) {
    set("ORDER_PRICE", "1000", 7, 0);
    set("ITEM_CODE", "005930", -1, 2);
    int32_t r = 0;
    // Each matching item is written as tag, CR, mode, CR, key, CR, value, CR LF. That is
    // 1+1+1+1+11+1+4+1+1 = 22 bytes, followed by a NUL that is not counted.
    std::string out = list("ORDER_", 512, &r);
    EXPECT_EQ(r, 22);
    EXPECT_EQ(out.substr(0, 23), std::string("7\r0\rORDER_PRICE\r1000\r\n\0", 23));

    // The filter must match the start of the key; "PRICE" inside ORDER_PRICE does not count, and
    // an empty result is just a NUL at byte 0.
    out = list("PRICE", 512, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out[0], '\0');

    out = list("", 512, &r);
    // Tag and mode are printed as unsigned numbers, so a tag of -1 shows as 4294967295.
    std::string both = "7\r0\rORDER_PRICE\r1000\r\n4294967295\r2\rITEM_CODE\r005930\r\n";
    EXPECT_EQ(r, static_cast<int32_t>(both.size()));
    EXPECT_EQ(out.substr(0, both.size() + 1), both + '\0');

    out = list("order_", 512, &r);
    EXPECT_EQ(r, 0) << "the filter is case-sensitive";
}

TEST_F(LinkStoreTest, ListingThatDoesNotFitIsCutAndReportsItsFullLength) {
    set("ORDER_PRICE", "1000", 7, 0);  // 22 bytes
    struct Case {
        uint32_t size;
        std::string written;  // bytes written, NUL included
    };
    const Case cases[] = {
        {23, std::string("7\r0\rORDER_PRICE\r1000\r\n\0", 23)},
        {22, std::string("7\r0\rORDER_PRICE\r1000\r\0", 22)},
        {5, std::string("7\r0\r\0", 5)},
        {1, std::string("\0", 1)},
        {0, ""},
    };
    // Size 22 leaves room for 21 text bytes plus the NUL, so the final LF is dropped. Size 5 gives
    // "7\r0\r" plus NUL, and size 1 gives only the NUL. Every case still returns the full length,
    // 22.
    for (const Case& c : cases) {
        int32_t r = 0;
        std::string out = list("", c.size, &r);
        EXPECT_EQ(r, 22) << c.size;
        EXPECT_EQ(out.substr(0, c.written.size()), c.written) << c.size;
        // Nothing beyond the size: the guard bytes after the filter stay.
        EXPECT_EQ(out.substr(c.size < 1 ? 1 : c.size), std::string(c.size < 1 ? 15 : 16, '#'))
            << c.size;
    }
    // With size 0 not even the first byte is written: the filter stays.
    int32_t r = 0;
    std::string out = list("ORDER_", 0, &r);
    EXPECT_EQ(r, 22);
    EXPECT_EQ(out.substr(0, 7), std::string("ORDER_\0", 7));
}

TEST_F(LinkStoreTest, TraceLineShowsEveryStoreWithSecretsMasked) {
    module->session.setTrace(1);
    set("ITEM_CODE", "005930", 3, -2);
    set("&CO_NO", "013", 0, 0);
    set("A_KEY_LONGER_THAN_THIRTY_TWO_CHARS", "v", 0, 0);
    ASSERT_EQ(platform.debugLines.size(), 3u);
    // The line shows [tag,mode] and then the key padded to 32 columns, a space and the value. A
    // key longer than 32 characters is not cut and is followed by a single space.
    EXPECT_EQ(platform.debugLines[0],
              "  SET-LINK-DATA [3,-2]    ITEM_CODE                        005930");
    EXPECT_EQ(platform.debugLines[1],
              "  SET-LINK-DATA [0,0]    &CO_NO                           013");
    EXPECT_EQ(platform.debugLines[2],
              "  SET-LINK-DATA [0,0]    A_KEY_LONGER_THAN_THIRTY_TWO_CHARS v");

    for (const char* secret :
         {"&PASSWORD", "&ORDER_PASSWORD", "&SAVE_PASS", "&CTI_PASSWORD", "&JUMIN_NUM",
          "&HASH_PASSWORD", "&ORDER_HASH_PASSWORD", "&CTI_CUST_IDENT"}) {
        platform.debugLines.clear();
        set(secret, "s3cr3t!");
        ASSERT_EQ(platform.debugLines.size(), 1u) << secret;
        EXPECT_EQ(platform.debugLines[0].find("s3cr3t!"), std::string::npos) << secret;
        // Secret keys have their value replaced by eight asterisks.
        EXPECT_NE(platform.debugLines[0].find("********"), std::string::npos) << secret;
    }
    // The line shows the record as the caller gave it, before a family key
    // rewrites the caller's key and value.
    platform.debugLines.clear();
    TrellisLinkDataItem family = linkItem("&ALL_OPTCODE", "201S3250");
    EXPECT_EQ(store().SetLinkDataItem(&family), 0);
    // After the store, the caller's record holds &OCODE in place of &ALL_OPTCODE.
    EXPECT_EQ(keyOf(family), "&OCODE");
    ASSERT_EQ(platform.debugLines.size(), 1u);
    EXPECT_EQ(platform.debugLines[0],
              "  SET-LINK-DATA [0,0]    &ALL_OPTCODE                     201S3250");

    // A generic key that looks like a secret one is shown as given.
    platform.debugLines.clear();
    set("PASSWORD", "plain");
    // Masking applies to the "&" names only; a generic PASSWORD key prints its value.
    EXPECT_NE(platform.debugLines.at(0).find("plain"), std::string::npos);
}

TEST_F(LinkStoreTest, NoTraceUnlessTheFlagIsOne) {
    // Only a trace flag of exactly 1 writes lines; -1, 0 and 2 write none.
    for (int32_t flag : {-1, 0, 2}) {
        module->session.setTrace(flag);
        set("ITEM_CODE", "005930");
    }
    EXPECT_TRUE(platform.debugLines.empty());
}

TEST_F(LinkStoreTest, NullPointersDoNothing) {
    // The set, look-up and first release report -1 on a null record, while the listing and
    // ReleaseLinkDataItem2 report 0.
    EXPECT_EQ(store().SetLinkDataItem(nullptr), -1);
    EXPECT_EQ(store().GetLinkDataItem(nullptr), -1);
    EXPECT_EQ(store().GetLinkDataList(nullptr, 100), 0);
    EXPECT_EQ(store().ReleaseLinkDataItem(nullptr), -1);
    EXPECT_EQ(store().ReleaseLinkDataItem2(nullptr), 0);
}

TEST_F(LinkStoreTest, UnterminatedKeyAndValueAreReadWithinTheirFields) {
    module->session.setTrace(1);
    TrellisLinkDataItem item;
    // Every byte of key, tag area and value is non-NUL before tag and mode are reset. So key and
    // value each fill their whole field with no terminator.
    std::memset(&item, 'K', sizeof(item));
    std::memset(item.value, 'V', sizeof(item.value));
    item.tag = 0;
    item.mode = 0;
    EXPECT_EQ(store().SetLinkDataItem(&item), 0);
    TrellisLinkDataItem probe = item;
    std::memset(probe.value, 0, sizeof(probe.value));
    EXPECT_EQ(store().GetLinkDataItem(&probe), 0);
    EXPECT_EQ(std::string(probe.value, 128), std::string(128, 'V'));
    std::string out = list("", 1024);
    EXPECT_EQ(out.substr(0, 4), "0\r0\r");
    // The listed key is exactly the 128 'K' bytes of its field, followed by CR, with no spill into
    // the next field.
    EXPECT_EQ(out.substr(4, 129), std::string(128, 'K') + "\r");
}

}  // namespace
}  // namespace trellis::test

namespace trellis::test {
namespace {

// The store as a plain vector searched from the front on every call: the
// rules the indexed store has to keep, position for position.
struct LinearStore {
    std::vector<TrellisLinkDataItem> items;

    static std::string key(const TrellisLinkDataItem& item) { return keyOf(item); }
    // Linear search by exact key, so the indexed store must find the same first match.
    int32_t find(const TrellisLinkDataItem& probe) const {
        for (size_t i = 0; i < items.size(); ++i)
            if (key(items[i]) == key(probe)) return static_cast<int32_t>(i);
        return -1;
    }
    // Overwrite keeps the position and returns it; a removal returns 0 and shifts later items
    // forward; a new empty value is refused with -1. The stamp is always the current tick.
    int32_t set(const TrellisLinkDataItem& item, uint32_t now) {
        int32_t i = find(item);
        bool empty = item.value[0] == '\0';
        if (i >= 0) {
            if (empty) {
                items.erase(items.begin() + i);
                return 0;
            }
            items[static_cast<size_t>(i)] = item;
            items[static_cast<size_t>(i)].stamp = now;
            return i;
        }
        if (empty) return -1;
        items.push_back(item);
        items.back().stamp = now;
        return static_cast<int32_t>(items.size() - 1);
    }
    // Copies only stamp and value, then removes the item when its value is all spaces or the mode
    // is exactly 2, and returns the index it had.
    int32_t get(TrellisLinkDataItem& item) {
        int32_t i = find(item);
        if (i < 0) return -1;
        const TrellisLinkDataItem stored = items[static_cast<size_t>(i)];
        item.stamp = stored.stamp;
        std::memcpy(item.value, stored.value, sizeof item.value);
        std::string v = valueOf(stored);
        bool blank = v.find_first_not_of(' ') == std::string::npos;
        if (blank || item.mode == 2) items.erase(items.begin() + i);
        return i;
    }
    int32_t release(const TrellisLinkDataItem& item) {
        int32_t i = find(item);
        if (i < 0) return -1;
        // Only bit 0 of the mode removes; the index is returned either way.
        if (item.mode & 1) items.erase(items.begin() + i);
        return i;
    }
    std::string listing(const std::string& filter) const {
        std::string out;
        for (const auto& item : items) {
            if (key(item).compare(0, filter.size(), filter) != 0) continue;
            // Tag and mode go through uint32_t to match the store's unsigned printing.
            out += std::to_string(static_cast<uint32_t>(item.tag)) + "\r" +
                   std::to_string(static_cast<uint32_t>(item.mode)) + "\r" + key(item) + "\r" +
                   valueOf(item) + "\r\n";
        }
        return out;
    }
};

TEST_F(LinkStoreTest, AgreesWithALinearListOverRandomOperations) {
    // Few keys, so that the same keys come back, are overwritten, taken and
    // released often; phases that grow the list and phases that shrink it, so
    // that free slots pile up and are compacted away, and a phase without
    // stores that drains the list far below its peak.
    struct Phase {
        size_t keyCount;
        int storePercent;  // the rest: look-ups, releases and listings
        int ops;
    };
    const Phase phases[] = {{4, 50, 3000},   {24, 50, 6000},  {300, 85, 6000}, {300, 0, 3000},
                            {300, 60, 3000}, {300, 15, 6000}, {40, 45, 6000}};
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
        store().clearAll();
        LinearStore model;
        // Free slots must be seen, and later a non-empty list with none, to show compaction
        // happened.
        bool sawFreeSlots = false, sawFreeSlotsGo = false;
        uint32_t now = 1;

        for (const Phase& phase : phases) {
            // Keys that share prefixes, differ in case, are empty, or fill
            // the whole field without a NUL.
            std::vector<std::string> names{"", "K", "K1", "k1", "K10", std::string(128, 'L')};
            while (names.size() < phase.keyCount)
                names.push_back("KEY_" + std::to_string(names.size()));
            names.resize(phase.keyCount);
            auto itemFor = [&](const std::string& name) {
                // Random bytes fill the record first, so tag, mode, reserved and stamp differ on
                // every call.
                TrellisLinkDataItem item;
                // What follows the key's NUL is not part of the key.
                for (size_t i = 0; i < sizeof item; ++i)
                    reinterpret_cast<char*>(&item)[i] = static_cast<char>(rng());
                std::memset(item.key, 0, sizeof item.key);
                std::memcpy(item.key, name.data(), name.size());
                // A random letter after the terminator makes equal keys differ in their trailing
                // bytes, which the store must ignore.
                if (name.size() + 1 < sizeof item.key)
                    item.key[name.size() + 1] = static_cast<char>('a' + pick(26));
                return item;
            };

            for (int op = 0; op < phase.ops; ++op) {
                platform.tick = ++now;
                const std::string& name = names[pick(names.size())];
                TrellisLinkDataItem item = itemFor(name);
                // With storePercent 50, kinds 0-49 store, 50-74 look up, 75-97 release and 98-99
                // list. With 85, look-ups are 85-91 and releases 92-97; with 0, look-ups are 0-49.
                const int kind = static_cast<int>(pick(100));
                std::string what;
                if (kind < phase.storePercent) {
                    const char* values[] = {"", "   ", "005930", "v", "000660"};
                    std::memset(item.value, 0, sizeof item.value);
                    const char* v = values[pick(5)];
                    std::memcpy(item.value, v, std::strlen(v));
                    what = "store";
                    ASSERT_EQ(store().SetLinkDataItem(&item), model.set(item, now))
                        << what << " " << name;
                } else if (kind < phase.storePercent + (100 - phase.storePercent) / 2) {
                    // 2 is listed twice, so two look-ups in five take the item.
                    const int32_t modes[] = {0, 2, 2, 1, -1};
                    item.mode = modes[pick(5)];
                    TrellisLinkDataItem expected = item;
                    what = "look-up";
                    ASSERT_EQ(store().GetLinkDataItem(&item), model.get(expected))
                        << what << " " << name;
                    // The whole caller record is compared, so the store must write exactly the
                    // fields the model writes.
                    ASSERT_EQ(std::memcmp(&item, &expected, sizeof item), 0) << what << " " << name;
                } else if (kind < 98) {
                    item.mode = static_cast<int32_t>(pick(4));
                    what = "release";
                    ASSERT_EQ(store().ReleaseLinkDataItem(&item), model.release(item))
                        << what << " " << name;
                } else {
                    // The filter is the name's first 0 to 2 characters, so the empty filter and
                    // shared prefixes are both listed.
                    const std::string filter = name.substr(0, pick(3));
                    std::vector<char> buf(64 * 1024, '\0');
                    std::memcpy(buf.data(), filter.data(), filter.size());
                    const int32_t n =
                        store().GetLinkDataList(buf.data(), static_cast<uint32_t>(buf.size()));
                    const std::string expected = model.listing(filter);
                    ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
                    ASSERT_EQ(std::string(buf.data(), expected.size()), expected);
                }

                // The free slots never outnumber the items.
                const LinkItemStore& list = store().items();
                ASSERT_EQ(list.size(), model.items.size()) << what << " " << name;
                ASSERT_LE(list.slotCount(), 2 * list.size()) << what;
                // Counts a free slot as seen, then counts its disappearance only while items
                // remain, so a fully emptied list does not pass as compaction.
                if (list.slotCount() > list.size())
                    sawFreeSlots = true;
                else if (sawFreeSlots && !list.empty())
                    sawFreeSlotsGo = true;
                // The whole list, by position and in order, every few steps.
                if (op % 8 == 0 || op == phase.ops - 1) {
                    size_t i = 0;
                    // Both iteration and indexing are checked, since each must skip free slots the
                    // same way.
                    for (const TrellisLinkDataItem& stored : list) {
                        ASSERT_EQ(std::memcmp(&stored, &model.items[i], sizeof stored), 0)
                            << "item " << i;
                        ASSERT_EQ(std::memcmp(&list[i], &model.items[i], sizeof stored), 0)
                            << "position " << i;
                        ++i;
                    }
                    ASSERT_EQ(i, model.items.size());
                }
            }
        }
        EXPECT_TRUE(sawFreeSlots && sawFreeSlotsGo)
            << "the run did not exercise free slots and their compaction";
    }
}

}  // namespace
}  // namespace trellis::test
