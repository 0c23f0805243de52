/*
 * Keeps the session block and works on its fixed-width fields. loadRecord makes the zero-filled
 * block on first use and copies a login record over it. startClock and takeLoginFlags then read
 * the host time and the staff and agreement bytes out of that block, and the private helpers give
 * every accessor the same rules. Each helper goes through field(), which is null before the first
 * intake, so until loadRecord has run the getters answer 0 or an empty text and the setters return
 * 0.
 */
#include "session/session.h"

#include <cstring>

namespace trellis {

uint8_t* Session::loadRecord(const uint8_t* record, uint32_t size) {
    if (!block_) {
        block_ = std::make_unique<uint8_t[]>(layout::kBlockSize);
        std::memset(block_.get(), 0, layout::kBlockSize);
    }
    // A record longer than the block is cut at kBlockSize. A shorter one leaves the rest of the
    // block as it was: zero on first use, otherwise the bytes of the previous record.
    std::memcpy(block_.get(), record, size < layout::kBlockSize ? size : layout::kBlockSize);
    return block_.get();
}

void Session::startClock(uint32_t baseline) {
    clock_.baseline = baseline;
    // Must follow loadRecord: without a block field() is null, and the hour, minute and second
    // keep their previous values.
    takeBaseTimeFromBlock();
}

void Session::takeLoginFlags() {
    flags_.pbpr = 0;
    flags_.agreement = byteOf(layout::kAgreementFlag) == 'Y' ? 1 : 0;
    flags_.staff = byteOf(layout::kStaffFlag) == 'Y' ? 1 : 0;
}

void Session::takeBaseTimeFromBlock() {
    const uint8_t* t = field(layout::kHostTime);
    if (t == nullptr) return;
    clock_.hour = parseDigits(t, 2);
    clock_.minute = parseDigits(t + 2, 2);
    clock_.second = parseDigits(t + 4, 2);
}

int32_t Session::getText(FieldSpec f, char* buf, uint32_t size) const {
    if (buf == nullptr) return 0;
    const uint8_t* src = field(f);
    if (src == nullptr) {
        // No block yet: the answer of an empty field.
        std::memset(buf, 0, size < f.width ? size : f.width);
        return 0;
    }
    return getFixed(src, f.width, buf, size);
}

int32_t Session::setText(FieldSpec f, const char* value) {
    uint8_t* dst = field(f);
    if (dst == nullptr || value == nullptr) return 0;
    setFixed(dst, f.width, value);
    return 1;
}

int32_t Session::getScrambled(FieldSpec f, char* buf, uint32_t size) const {
    if (buf == nullptr) return 0;
    const uint8_t* src = field(f);
    // n bounds both the clear and the copy, so a buffer smaller than the field is never written
    // past its size.
    uint32_t n = size < f.width ? size : f.width;
    if (src == nullptr) {
        std::memset(buf, 0, n);
        return 0;
    }
    std::memcpy(buf, src, n);
    scramble(buf, n);
    return trimRight(buf, n);
}

int32_t Session::setWhileEmpty(FieldSpec f, const char* value, bool scrambled) {
    uint8_t* dst = field(f);
    if (dst == nullptr || value == nullptr) return 0;
    if (dst[0] != 0) return -1;  // a password once set stays until the next intake
    setFixed(dst, f.width, value);
    if (scrambled) scramble(dst, f.width);
    return 1;
}

char Session::byteOf(FieldSpec f) const {
    const uint8_t* p = field(f);
    return p == nullptr ? '\0' : static_cast<char>(*p);
}

int32_t Session::setByte(FieldSpec f, char c) {
    uint8_t* p = field(f);
    if (p == nullptr) return 0;
    *p = static_cast<uint8_t>(c);
    return 1;
}

}  // namespace trellis
