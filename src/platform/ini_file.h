// INI text handling with the semantics of the Windows profile functions:
// case-insensitive section and key names (ASCII letters only), trimmed names
// and values, matching double quotes stripped from a value, the first of
// duplicate keys wins, CRLF and LF files both read, the file's own line ending
// kept on rewrite.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trellis::ini {

// The value of key in section, or nothing when either is missing.
std::optional<std::string> lookup(const std::string& text, const char* section, const char* key);

// The key names of the first matching section, or the section names when
// section is null.
std::vector<std::string> names(const std::string& text, const char* section);

// The text after writing key=value into section. A null key removes the whole
// section, a null value removes the key. A missing section is added at the end,
// a missing key after the last line of its section; an existing key keeps its
// spelling. A value ends at its first line break. `existed` tells whether text
// came from a non-empty file, whose line ending is kept (a new file gets CRLF).
std::string update(const std::string& text, bool existed, const char* section, const char* key,
                   const char* value);

// Reads an optional sign and the leading decimal digits of text ("42A9" is
// 42, "B4" is 0).
int32_t parseInt(const std::string& text);

}  // namespace trellis::ini
