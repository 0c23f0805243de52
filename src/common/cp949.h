// CP949 byte-string helpers. Texts are compared in byte order (what the
// Windows multibyte comparison gives for CP949) and only single-byte ASCII
// letters are ever case-folded: a double-byte character is stepped over whole,
// because its trail byte can look like an ASCII letter.
#pragma once

#include <cstddef>

namespace trellis::cp949 {

// A lead byte of a double-byte character.
inline bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// A byte that may follow a lead byte.
inline bool isTrailByte(unsigned char c) {
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0x81 && c <= 0xFE);
}

// Byte-order comparison of two NUL-terminated texts: <0, 0 or >0. A null
// pointer counts as the empty text here and in equalsIgnoreCase.
int compare(const char* a, const char* b);

// Case-insensitive equality of two NUL-terminated texts, folding ASCII letters
// only; both bytes of a double-byte character must match exactly.
bool equalsIgnoreCase(const char* a, const char* b);
bool equalsIgnoreCase(const char* a, size_t alen, const char* b, size_t blen);

// Upper-cases the first n bytes of text (stopping at a NUL) in place.
void toUpper(char* text, size_t n);

}  // namespace trellis::cp949
