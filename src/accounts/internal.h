// Helpers shared by the account registry's source files.
#pragma once

#include <cstdint>
#include <string>

namespace trellis::accounts_detail {

// Compares n bytes of a stored field with a caller's text, reading the text
// only up to its NUL and taking it as zero-filled behind it, so that a short
// argument is never read past its end.
bool equalsPadded(const char* stored, const char* text, uint32_t n);

// A product whose name is a fixed literal for one trade kind.
struct ProductRow {
    const char* code;
    char kind;
    const char* name;
    bool inRegistration;  // also known to AddAccountEx
};

// The row of (productCode, kind), or null. With registration set, only the
// rows AddAccountEx knows count.
const ProductRow* productRow(const char* productCode, char kind, bool registration);

// A key numbered by position: "%02d".
std::string keyOf(int32_t i);

}  // namespace trellis::accounts_detail
