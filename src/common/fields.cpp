/*
 * Copies text between caller buffers and fixed-width record fields and trims trailing blanks on
 * the way out; it also holds the byte scramble and the digit parser used on such fields. getFixed
 * copies and then hands the copy to trimRight, and setFixed zero-fills before it copies, so a
 * short value leaves NULs after it.
 */
#include "common/fields.h"

#include <cstring>

namespace trellis {

int32_t trimRight(char* buf, uint32_t n) {
    uint32_t len = boundedLength(buf, n);
    uint32_t last = len;  // index of the last byte that is neither space nor NUL
    // Scans back from the end for the last byte that is not a blank; no NUL can occur below len,
    // so only blanks are stepped over. Example: "ab  " with n 4 gives len 4 and stops at i 2, so
    // last is 1, buf[2] becomes NUL and 2 is returned.
    for (uint32_t i = len; i > 0; --i) {
        if (buf[i - 1] != ' ') {
            last = i - 1;
            break;
        }
    }
    if (last == len) {  // none: the text is empty or only spaces
        std::memset(buf, 0, n);
        return 0;
    }
    // When the text fills all n bytes no NUL is written, because index n lies outside the buffer;
    // the returned length marks where the text ends.
    if (last + 1 < n) buf[last + 1] = '\0';
    return static_cast<int32_t>(last + 1);
}

int32_t getFixed(const uint8_t* field, uint32_t width, char* out, uint32_t size) {
    // Example: width 10 and size 4 copy 4 bytes, so the trim sees only those.
    uint32_t n = size < width ? size : width;
    std::memcpy(out, field, n);
    return trimRight(out, n);
}

void setFixed(uint8_t* field, uint32_t width, const char* value) {
    std::memset(field, 0, width);
    // A null value leaves the field all zeros. A value of width or more characters fills the field
    // with no NUL.
    if (value != nullptr) std::memcpy(field, value, boundedLength(value, width));
}

void scramble(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = bytes[i];
        // The four kept bytes form two pairs under XOR 0xFF (0x00 with 0xFF, 0x20 with 0xDF), so a
        // changed byte never turns into a kept one and a second pass restores it. NULs and blanks
        // stay as they are, so lengths and trimming give the same result on scrambled text.
        if (b != 0x00 && b != 0x20 && b != 0xDF && b != 0xFF)
            bytes[i] = static_cast<uint8_t>(b ^ 0xFF);
    }
}

void scramble(char* bytes, size_t n) { scramble(reinterpret_cast<uint8_t*>(bytes), n); }

// Example: "042" with width 3 gives 42; "4 2" gives 4.
int32_t parseDigits(const uint8_t* text, uint32_t width) {
    int32_t v = 0;
    for (uint32_t i = 0; i < width && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + (text[i] - '0');
    return v;
}

}  // namespace trellis
