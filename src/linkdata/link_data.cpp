/*
 * Carries out the link data calls. Keys that begin with '&' go to the special-key handler. Generic
 * keys are found, stored, stamped with the tick count and removed in the indexed list. Each store
 * can be traced to the debug output with secret values masked. The positions that come back are
 * indices among the items still in the list.
 */
#include "linkdata/link_data.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/fields.h"

namespace trellis {
namespace {

constexpr uint32_t kFieldSize = TRELLIS_LINK_VALUE_SIZE;  // key and value width

// Keys whose value is a secret: the trace line shows a mask instead.
const char* const kSecretKeys[] = {
    "&PASSWORD",  "&ORDER_PASSWORD", "&SAVE_PASS",           "&CTI_PASSWORD",
    "&JUMIN_NUM", "&HASH_PASSWORD",  "&ORDER_HASH_PASSWORD", "&CTI_CUST_IDENT",
};
constexpr char kMask[] = "********";

std::string text(const char* field) { return std::string(field, boundedLength(field, kFieldSize)); }

bool isSpecial(const TrellisLinkDataItem& item) { return item.key[0] == '&'; }

// The key is "&SAVE_PASS" as a whole: its ten bytes and the NUL after them.
bool isSavePass(const TrellisLinkDataItem& item) {
    // Comparing 11 bytes takes in the NUL, so a key such as "&SAVE_PASSX" does not match.
    return std::memcmp(item.key, "&SAVE_PASS", 11) == 0;
}

// Blank: nothing but spaces before the first NUL (an empty value included).
bool isBlank(const char* value) {
    uint32_t n = boundedLength(value, kFieldSize);
    for (uint32_t i = 0; i < n; ++i)
        if (value[i] != ' ') return false;
    return true;
}

}  // namespace

void LinkData::trace(const TrellisLinkDataItem& item) {
    std::string key = text(item.key);
    std::string value = text(item.value);
    for (const char* secret : kSecretKeys)
        if (key == secret) value = kMask;
    // Pads short keys to 32 columns so that the values line up; longer keys are not cut.
    if (key.size() < 32) key.append(32 - key.size(), ' ');
    char head[64];
    std::snprintf(head, sizeof(head), "  SET-LINK-DATA [%" PRId32 ",%" PRId32 "]    ", item.tag,
                  item.mode);
    platform_.debugOutput(head + key + " " + value);
}

int32_t LinkData::SetLinkDataItem(TrellisLinkDataItem* item) {
    if (item == nullptr) return -1;
    if (session_.flags().trace == 1) trace(*item);

    if (isSpecial(*item)) {
        if (isSavePass(*item)) {
            // The handler's result is ignored, so this key is reported as stored whatever happens.
            special_.handle(*item, KeyDirection::Store);
            return 0;
        }
        // An empty value for any other special key is refused before the handler sees it.
        if (item->value[0] == '\0') return -1;
        return special_.handle(*item, KeyDirection::Store) == 1 ? 0 : -1;
    }

    const LinkKey key(item->key);
    const uint32_t found = items_.find(key);
    const bool empty = item->value[0] == '\0';
    if (found != LinkItemStore::kNone) {
        if (empty) {
            // A removal reports 0, not the index the item had.
            items_.remove(found);
            return 0;
        }
        TrellisLinkDataItem& stored = items_.at(found);
        // The caller's whole record replaces the stored one, tag and mode included; only the stamp
        // is then set here.
        stored = *item;
        stored.stamp = platform_.tickCount();
        return items_.position(found);
    }
    if (empty) return -1;
    items_.append(*item, key).stamp = platform_.tickCount();
    // A new item is appended last, so its index is size() - 1.
    return static_cast<int32_t>(items_.size() - 1);
}

int32_t LinkData::GetLinkDataItem(TrellisLinkDataItem* item) {
    if (item == nullptr) return -1;
    if (isSpecial(*item)) return special_.handle(*item, KeyDirection::LookUp);

    const uint32_t found = items_.find(LinkKey(item->key));
    if (found == LinkItemStore::kNone) return -1;
    const int32_t position = items_.position(found);
    const TrellisLinkDataItem& stored = items_.at(found);
    item->stamp = stored.stamp;
    // The whole value field is copied, bytes after its NUL included.
    std::memcpy(item->value, stored.value, kFieldSize);
    // A blank value is handed out once; mode 2 takes the item.
    if (isBlank(stored.value) || item->mode == 2) items_.remove(found);
    return position;
}

int32_t LinkData::GetLinkDataList(char* buf, uint32_t size) {
    if (buf == nullptr) return 0;
    // An empty filter matches every key, because comparing zero characters gives 0.
    std::string filter(buf, boundedLength(buf, size));

    std::string listing;
    for (const TrellisLinkDataItem& stored : items_) {
        std::string key = text(stored.key);
        // A key shorter than the filter never matches, since the compared part is then shorter
        // than the filter.
        if (key.compare(0, filter.size(), filter) != 0) continue;
        char numbers[32];
        // Tag 3, mode 1, key "ACC" and value "12" give "3\r1\rACC\r12\r\n"; a negative tag prints
        // as a large unsigned number.
        std::snprintf(numbers, sizeof(numbers), "%" PRIu32 "\r%" PRIu32 "\r",
                      static_cast<uint32_t>(stored.tag), static_cast<uint32_t>(stored.mode));
        listing += numbers;
        listing += key;
        listing += '\r';
        listing += text(stored.value);
        listing += "\r\n";
    }

    // Cut to the buffer: at most size - 1 bytes and the NUL, nothing for size 0.
    if (size > 0) {
        // For example, a 20-byte listing and size 8 copy 7 bytes and a NUL, and the call returns
        // 20, which tells the caller to retry with at least 21 bytes.
        size_t n = listing.size() < size - 1 ? listing.size() : size - 1;
        std::memcpy(buf, listing.data(), n);
        buf[n] = '\0';
    }
    return static_cast<int32_t>(listing.size());
}

int32_t LinkData::ReleaseLinkDataItem(TrellisLinkDataItem* item) {
    if (item == nullptr) return -1;
    if (isSpecial(*item)) return 1;
    const uint32_t found = items_.find(LinkKey(item->key));
    if (found == LinkItemStore::kNone) return -1;
    const int32_t position = items_.position(found);
    // Only modes with bit 0 set (1, 3, ...) remove the item; the index comes back either way.
    if (item->mode & 1) items_.remove(found);
    return position;
}

int32_t LinkData::ReleaseLinkDataItem2(TrellisLinkDataItem* item) {
    if (item == nullptr || !isSpecial(*item)) return 0;
    // Skipping the '&' leaves kFieldSize - 1 bytes of name, which keeps the read inside the key
    // field.
    special_.releaseCustomerSlot(item->key + 1, kFieldSize - 1);
    return 1;
}

void LinkData::ClearCtiLinkData() {
    // Accounts go first, then every generic item; the special keys' slots are kept.
    accounts_.RemoveAllAccount();
    clearAll();
}

}  // namespace trellis
