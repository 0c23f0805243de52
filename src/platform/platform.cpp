#include "platform/platform.h"

#include <cstdio>
#include <cstring>

namespace trellis {

namespace {

// The last failure recorded on this thread, and the platform that recorded
// it: a failure belongs to the thread whose call failed, as errno does.
struct Recorded {
    const Platform* owner = nullptr;
    PlatformFailure failure;
};
thread_local Recorded recorded;

void copyDetail(PlatformFailure& failure, const char* text) {
    if (text != nullptr) std::snprintf(failure.detail, sizeof failure.detail, "%s", text);
}

}  // namespace

PlatformFailure PlatformFailure::ofErrno(const char* call, int code) {
    PlatformFailure f;
    f.source = Source::kErrno;
    f.call = call;
    f.code = code;
    copyDetail(f, std::strerror(code));
    return f;
}

PlatformFailure PlatformFailure::ofWindows(const char* call, uint32_t code) {
    PlatformFailure f;
    f.source = Source::kWindows;
    f.call = call;
    f.code = code;
    return f;
}

PlatformFailure PlatformFailure::because(const char* call, const char* why) {
    PlatformFailure f;
    f.source = Source::kText;
    f.call = call;
    copyDetail(f, why);
    return f;
}

std::string PlatformFailure::text() const {
    if (source == Source::kNone) return std::string();
    std::string line = std::string(call) + " failed: ";
    if (source == Source::kText) return line + detail;
    line += (source == Source::kErrno ? "errno " : "error ") + std::to_string(code);
    if (detail[0] != '\0') line += std::string(" (") + detail + ")";
    return line;
}

Platform::~Platform() {
    // A platform made later at the same address starts with no failure.
    if (recorded.owner == this) recorded = Recorded{};
}

PlatformFailure Platform::lastFailure() const {
    return recorded.owner == this ? recorded.failure : PlatformFailure{};
}

void Platform::recordFailure(const PlatformFailure& failure) { recorded = Recorded{this, failure}; }

std::optional<std::string> Platform::formatLocalTime(const char* format) {
    if (format == nullptr) return std::string();
    std::tm tm{};
    if (!localTime(tm)) return std::nullopt;
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

}  // namespace trellis
