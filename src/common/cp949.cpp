#include "common/cp949.h"

#include <cstring>

namespace trellis::cp949 {

int compare(const char* a, const char* b) {
    // strcmp compares as unsigned char, which is the byte order of CP949.
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
}

static unsigned char foldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool equalsIgnoreCase(const char* a, size_t alen, const char* b, size_t blen) {
    if (alen != blen) return false;
    for (size_t i = 0; i < alen; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (isLeadByte(ca) && i + 1 < alen && isTrailByte(static_cast<unsigned char>(a[i + 1]))) {
            // A double-byte character compares exactly, both bytes.
            if (ca != cb || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (foldAscii(ca) != foldAscii(cb)) return false;
    }
    return true;
}

bool equalsIgnoreCase(const char* a, const char* b) {
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    return equalsIgnoreCase(a, std::strlen(a), b, std::strlen(b));
}

void toUpper(char* text, size_t n) {
    if (text == nullptr) return;
    for (size_t i = 0; i < n && text[i] != '\0'; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < n && isTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            ++i;  // leave both bytes of the double-byte character as they are
            continue;
        }
        if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
    }
}

}  // namespace trellis::cp949
