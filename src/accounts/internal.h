// Helpers shared by the account registry's source files.
#pragma once

#include <cstdint>
#include <string>

namespace trellis::accounts_detail {

// Whether the first n bytes of a caller's account argument equal the n bytes
// of a stored number, byte for byte: its text and the NUL bytes behind it.
// The bytes are compared in order and the comparison stops at the first
// difference, so the argument is read past its NUL only where its text
// equals the stored one. A caller passes at least n bytes (a shorter number
// padded with NULs); an argument that differs before its end is never read
// past it.
bool sameNumber(const char* stored, const char* account, uint32_t n);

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
