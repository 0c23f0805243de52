// Link data items for tests: built from texts, read back as texts.
#pragma once

#include <cstring>
#include <string>

#include "common/fields.h"
#include "trellis/trellis.h"

namespace trellis::test {

// Zeroes the whole item first, then copies at most 127 bytes each of key and value, so a longer
// text is cut: a 200-byte key keeps its first 127.
inline TrellisLinkDataItem linkItem(const std::string& key, const std::string& value = "",
                                    int32_t tag = 0, int32_t mode = 0) {
    TrellisLinkDataItem item;
    std::memset(&item, 0, sizeof(item));
    item.tag = tag;
    item.mode = mode;
    std::memcpy(item.key, key.data(), key.size() < 127 ? key.size() : 127);
    std::memcpy(item.value, value.data(), value.size() < 127 ? value.size() : 127);
    return item;
}

// Reads no further than the field's size, so a key that fills the field is still read within it.
inline std::string keyOf(const TrellisLinkDataItem& item) {
    return std::string(item.key, boundedLength(item.key, sizeof(item.key)));
}

inline std::string valueOf(const TrellisLinkDataItem& item) {
    return std::string(item.value, boundedLength(item.value, sizeof(item.value)));
}

}  // namespace trellis::test
