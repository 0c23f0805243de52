#include "platform/platform.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include "platform/win32_thread_state.h"
#endif

namespace trellis {

namespace {

// The last failure recorded on this thread, and the platform that recorded
// it: a failure belongs to the thread whose call failed, as errno does. On
// Windows it lives in the thread's block (see win32_thread_state.h), which
// the DLL gives back at unload; a thread whose block cannot be had keeps no
// failure. Elsewhere thread_local, which a shared object gives back itself.
#ifdef _WIN32
const Platform* recordedOwner() {
    const win32::ThreadState* state = win32::threadState(false);
    return state != nullptr ? state->failureOwner : nullptr;
}

PlatformFailure recordedFailure() {
    const win32::ThreadState* state = win32::threadState(false);
    return state != nullptr ? state->failure : PlatformFailure{};
}

void setRecorded(const Platform* owner, const PlatformFailure& failure) {
    // Forgetting needs no block where there is none.
    win32::ThreadState* state = win32::threadState(owner != nullptr && failure);
    if (state == nullptr) return;
    state->failureOwner = owner;
    state->failure = failure;
}
#else
struct Recorded {
    const Platform* owner = nullptr;
    PlatformFailure failure;
};
thread_local Recorded recorded;

const Platform* recordedOwner() { return recorded.owner; }
PlatformFailure recordedFailure() { return recorded.failure; }
void setRecorded(const Platform* owner, const PlatformFailure& failure) {
    recorded = Recorded{owner, failure};
}
#endif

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
    if (recordedOwner() == this) setRecorded(nullptr, PlatformFailure{});
}

PlatformFailure Platform::lastFailure() const {
    return recordedOwner() == this ? recordedFailure() : PlatformFailure{};
}

void Platform::recordFailure(const PlatformFailure& failure) { setRecorded(this, failure); }

std::optional<std::string> Platform::formatLocalTime(const char* format) {
    if (format == nullptr) return std::string();
    std::tm tm{};
    if (!localTime(tm)) return std::nullopt;
    char buf[128];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

}  // namespace trellis
