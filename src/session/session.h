// The session: the session block of the process, the clock base and the
// process-wide flags and paths. Other subsystems reach session fields through
// field() with a field of the layout table.
#pragma once

#include <cstdint>
#include <memory>

#include "common/fields.h"
#include "platform/platform.h"
#include "session/layout.h"

namespace trellis {

// The clock base set at intake: tick-count baseline and host time of day.
struct ClockBase {
    uint32_t baseline = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// Process-wide flags outside the session block.
struct SessionFlags {
    int32_t hts = 0;
    int32_t smart = 0;
    int32_t systemType = 1;
    int32_t modal = 0;
    int32_t pbpr = 0;
    int32_t staff = 0;
    int32_t agreement = 0;
    int32_t cti = 0;
    int32_t moto = 0;
    int32_t likeSearch = 0;
    int32_t onlyForInquiry = 0;
    int32_t trace = -1;  // link data trace, read at start-up
};

class Session {
public:
    static constexpr uint32_t kPathSize = 260;

    explicit Session(Platform& platform) : platform_(platform) {}

    Platform& platform() { return platform_; }

    // The session block, or null before the first intake.
    uint8_t* block() { return block_.get(); }
    const uint8_t* block() const { return block_.get(); }
    bool hasBlock() const { return block_ != nullptr; }
    // Creates the zero-filled block on first use; never reallocates it.
    uint8_t* ensureBlock();
    void freeBlock() { block_.reset(); }

    // The bytes of a field of the block, or null before the first intake.
    uint8_t* field(FieldSpec f) { return block_ ? block_.get() + f.offset : nullptr; }
    const uint8_t* field(FieldSpec f) const { return block_ ? block_.get() + f.offset : nullptr; }

    ClockBase& clock() { return clock_; }
    SessionFlags& flags() { return flags_; }

    // Run path and common path: at most 259 characters, NUL-terminated.
    const char* runPath() const { return runPath_; }
    char* runPathBuffer() { return runPath_; }
    const char* commonPath() const { return commonPath_; }
    char* commonPathBuffer() { return commonPath_; }

private:
    Platform& platform_;
    std::unique_ptr<uint8_t[]> block_;
    ClockBase clock_;
    SessionFlags flags_;
    char runPath_[kPathSize] = {};
    char commonPath_[kPathSize] = {};
};

}  // namespace trellis
