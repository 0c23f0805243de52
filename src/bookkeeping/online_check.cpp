// The overseas service online check: the host names the online markets as a
// text of three-letter codes, screens ask whether an item's market is online.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bookkeeping/bookkeeping.h"
#include "common/cp949.h"
#include "common/fields.h"
#include "linkdata/item_master_library.h"

namespace trellis {

namespace {
constexpr uint32_t kMarketCodeSize = 3;

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
}  // namespace

int32_t Bookkeeping::SetYRDOnline(char* list) {
    if (list == nullptr) return 0;
    uint32_t n = boundedLength(list, kOnlineListMax);
    // The caller's whole text is upper-cased in place, also past what is kept.
    cp949::toUpper(list, SIZE_MAX);
    onlineList_.assign(list, n);
    return static_cast<int32_t>(n);
}

int32_t Bookkeeping::GetYRDOnline(char* buffer, int32_t count) {
    if (buffer == nullptr || count < 0) return 0;
    size_t n = std::min(onlineList_.size(), static_cast<size_t>(count));
    std::memcpy(buffer, onlineList_.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

bool Bookkeeping::isVietnameseExchange(const char* code, const char* entry) {
    // The library is loaded for this one question and let go right after.
    char exchange[4] = {};
    ItemMasterLibrary(platform_).getExchangeCode(code, exchange);
    return std::memcmp(entry, exchange, kMarketCodeSize) == 0;
}

int32_t Bookkeeping::CheckYRDOnline(const char* itemCode) {
    if (itemCode == nullptr || boundedLength(itemCode, kMarketCodeSize) < kMarketCodeSize) return 0;
    // Work on an upper-cased copy; the caller's text stays as it is.
    char code[kItemCodeMax + 1] = {};
    std::memcpy(code, itemCode, boundedLength(itemCode, kItemCodeMax));
    cp949::toUpper(code, kItemCodeMax);

    const bool china = startsWith(code, "CHN");
    const bool vietnam = startsWith(code, "VNM");
    for (size_t at = 0; at + kMarketCodeSize <= onlineList_.size(); at += kMarketCodeSize) {
        const char* entry = onlineList_.data() + at;
        if (std::memcmp(entry, code, kMarketCodeSize) == 0) return 1;
        // China: the first digit of the local code tells the exchange.
        if (china && std::memcmp(entry, "SHZ", kMarketCodeSize) == 0 &&
            std::strchr("0123", code[3]) != nullptr && code[3] != '\0')
            return 1;
        if (china && std::memcmp(entry, "SHC", kMarketCodeSize) == 0 &&
            std::strchr("69", code[3]) != nullptr && code[3] != '\0')
            return 1;
        // Vietnam: the item-master library knows the exchange.
        if (vietnam && isVietnameseExchange(code, entry)) return 1;
    }
    return 0;
}

}  // namespace trellis
