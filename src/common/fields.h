// Fixed-width byte fields: the few helpers through which every getter and
// setter of a fixed-layout field copies bytes. None of them reads or writes
// past the counts it is given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trellis {

// A field of a fixed-layout record: byte offset and width.
struct FieldSpec {
    uint32_t offset;
    uint32_t width;
};

// Length of the NUL-ended text in buf, looking at no more than bound bytes.
inline uint32_t boundedLength(const char* buf, uint32_t bound) {
    uint32_t n = 0;
    while (n < bound && buf[n] != '\0') ++n;
    return n;
}

// The trim-right rule on a caller buffer and a count n: cuts trailing spaces
// and NULs of the text within the first n bytes, never writing at or past
// index n; an empty or all-space text zeroes the first n bytes. Returns the
// length of the text left, at most n.
int32_t trimRight(char* buf, uint32_t n);

// Fixed-width getter: copies min(size, width) bytes of the field into out,
// applies the trim-right rule and returns the text length.
int32_t getFixed(const uint8_t* field, uint32_t width, char* out, uint32_t size);

// Fixed-width setter: zeroes the field and copies at most width bytes of the
// NUL-terminated value into it.
void setFixed(uint8_t* field, uint32_t width, const char* value);

// The in-memory field scramble: XOR 0xFF of every byte except 0x00, 0x20,
// 0xDF and 0xFF. Applying it twice restores the bytes.
void scramble(uint8_t* bytes, size_t n);
void scramble(char* bytes, size_t n);

// Parses up to `width` ASCII digits as a decimal number; stops at the first
// non-digit (so "7x" is 7 and "ab" is 0).
int32_t parseDigits(const uint8_t* text, uint32_t width);

}  // namespace trellis
