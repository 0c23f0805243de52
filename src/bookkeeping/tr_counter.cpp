// The TR call counter: how often each TR code was requested by each screen,
// handed out as a sorted text report.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "bookkeeping/bookkeeping.h"
#include "common/fields.h"

namespace trellis {

namespace {
constexpr uint32_t kTrCodeWidth = 5;
constexpr uint32_t kScreenWidth = 8;

// The count key "%-5s %-8s": the first 5 bytes of the TR code and the first
// 8 of the screen number, each padded with spaces, one space between.
std::string countKey(const char* trCode, const char* screen) {
    std::string key(kTrCodeWidth + 1 + kScreenWidth, ' ');
    key.replace(0, boundedLength(trCode, kTrCodeWidth), trCode,
                boundedLength(trCode, kTrCodeWidth));
    key.replace(kTrCodeWidth + 1, boundedLength(screen, kScreenWidth), screen,
                boundedLength(screen, kScreenWidth));
    return key;
}
}  // namespace

uint32_t Bookkeeping::IncTrCallCount(const char* trCode, const char* screen) {
    if (trCode == nullptr || screen == nullptr) return 0;
    return ++trCounts_[countKey(trCode, screen)];
}

int32_t Bookkeeping::GetTrCallCount(int32_t /*unused*/, char* buffer, int32_t size) {
    // One line "%s %8u\n" per key. The keys all have the same width, so the
    // map's byte order of the keys is the byte order of the whole lines.
    std::string report;
    report.reserve(trCounts_.size() * 24);
    for (const auto& [key, count] : trCounts_) {
        char number[16];
        std::snprintf(number, sizeof number, " %8" PRIu32 "\n", count);
        report += key;
        report += number;
    }
    if (size > 0) {
        if (buffer == nullptr) return 0;
        size_t n = std::min(report.size(), static_cast<size_t>(size));
        std::memcpy(buffer, report.data(), n);
    }
    return static_cast<int32_t>(std::min<size_t>(report.size(), INT32_MAX));
}

}  // namespace trellis
