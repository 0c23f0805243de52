// The host clock: the host date and time taken at login, the current host
// time derived from the clock base and the tick counter, the "USE_PC_TIME"
// option, and the last login date and time.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "common/install_files.h"
#include "session/session.h"

namespace trellis {

namespace L = layout;

namespace {

// Floored division and modulo, so that a negative elapsed time still gives a
// time of day in range.
int32_t floorDiv(int32_t a, int32_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
int32_t floorMod(int32_t a, int32_t b) { return a - floorDiv(a, b) * b; }

}  // namespace

bool Session::usePcTime() {
    // CommData.ini lies in the "User" folder beside the host program; the
    // program's folder is its path cut at the last path separator.
    const std::string exe = platform_.modulePath();
    const size_t cut = exe.find_last_of("\\/");
    if (cut == std::string::npos || cut == 0) return false;
    // A path too long to open reads as the option's default.
    std::string file;
    if (!install::path(install::File::kCommData, exe.substr(0, cut), file)) return false;
    return platform_.iniGetInt("OPTION", "USE_PC_TIME", 0, file.c_str()) != 0;
}

int32_t Session::pcClockText(const char* format, char* buf, uint32_t size) {
    const std::optional<std::string> text = platform_.formatLocalTime(format);
    if (!text) return 0;  // no local time: nothing to copy
    const uint32_t n = text->size() < size ? static_cast<uint32_t>(text->size()) : size;
    std::memcpy(buf, text->data(), n);  // no terminator, as the field getters
    return static_cast<int32_t>(n);
}

int32_t Session::GetHostDate(char* buf, uint32_t size) {
    if (buf == nullptr) return 0;
    if (hasBlock() && !usePcTime()) return getText(L::kHostDate, buf, size);
    return pcClockText("%Y%m%d", buf, size);
}

int32_t Session::SetHostDate(const char* text) { return setText(L::kHostDate, text); }

int32_t Session::GetHostTime(char* buf, uint32_t size) {
    if (buf == nullptr) return 0;
    if (!hasBlock()) return pcClockText("%H%M%S", buf, size);
    return getText(L::kHostTime, buf, size);
}

int32_t Session::SetHostTime(const char* text) {
    if (setText(L::kHostTime, text) == 0) return 0;
    // The new time holds from now on: restart the baseline, so that the
    // current host time does not count the time before this call again.
    startClock(platform_.tickCount());
    return 1;
}

int32_t Session::CurrentHostTime(TrellisLinkDataItem* item) {
    if (item == nullptr) return 0;
    char* out = item->value;
    if (!hasBlock() || usePcTime()) {
        const std::optional<std::string> text = platform_.formatLocalTime("%H%M%S");
        if (!text) return -1;  // no local time: the value stays as it was
        std::snprintf(out, TRELLIS_LINK_VALUE_SIZE, "%s", text->c_str());
        return 1;
    }
    // Whole seconds since the baseline; the tick difference is taken in 32
    // bits so that a counter that wrapped past 2^32 still gives the right span.
    const int32_t elapsed = static_cast<int32_t>(platform_.tickCount() - clock_.baseline) / 1000;
    const int32_t s = elapsed + clock_.second;
    const int32_t m = floorDiv(s, 60) + clock_.minute;
    const int32_t h = floorDiv(m, 60) + clock_.hour;
    std::snprintf(out, TRELLIS_LINK_VALUE_SIZE, "%02d%02d%02d", static_cast<int>(floorMod(h, 24)),
                  static_cast<int>(floorMod(m, 60)), static_cast<int>(floorMod(s, 60)));
    return 1;
}

namespace {
// Copies a field unchanged, without a terminator, at most size bytes.
void copyRaw(const uint8_t* src, uint32_t width, char* buf, uint32_t size) {
    if (src == nullptr || buf == nullptr) return;
    std::memcpy(buf, src, size < width ? size : width);
}
}  // namespace

void Session::GetLastLoginDate(char* buf, uint32_t size) {
    copyRaw(field(L::kLastLoginDate), L::kLastLoginDate.width, buf, size);
}

void Session::GetLastLoginTime(char* buf, uint32_t size) {
    copyRaw(field(L::kLastLoginTime), L::kLastLoginTime.width, buf, size);
}

void Session::SetLastLoginDate(const char* text, uint32_t) { setText(L::kLastLoginDate, text); }
void Session::SetLastLoginTime(const char* text, uint32_t) { setText(L::kLastLoginTime, text); }

}  // namespace trellis
