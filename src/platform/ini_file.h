// INI text handling with the semantics of the Windows profile functions:
// lines end at CRLF, LF or a lone CR; section and key names compare
// case-insensitively (ASCII letters only) and, like values, lose the blanks
// around them; a section header runs from '[' to the last ']' of its line;
// the first matching section and the first matching key decide; a value in
// matching quotes, single or double, loses them; the file's own line ending
// is kept on rewrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace trellis::ini {

// One INI text, parsed once for any number of look-ups: the sections in file
// order, each with its entry lines. The text is kept whole and every name and
// value points into it.
class Document {
public:
    // With `indexed`, the section and key names go into hash tables as well,
    // so that each look-up costs the same however long the file is; a
    // document read for one look-up is searched line by line instead.
    explicit Document(std::string text, bool indexed = true);

    // The value of key in section, its enclosing quotes removed, or nothing
    // when the section or the key is missing or the key's line has no '='.
    std::optional<std::string> lookup(const char* section, const char* key) const;

    // The key names of the first matching section (lines with '=' only, and
    // no name that begins with ';'), or the non-empty section names when
    // section is null.
    std::vector<std::string> names(const char* section) const;

private:
    struct Span {
        size_t pos = 0, len = 0;
    };
    struct Entry {
        Span name, value;       // trimmed; the value keeps its quotes
        bool hasValue = false;  // the line has a '='
        size_t section = 0;     // its section in sections_
    };
    struct Section {
        Span name;
        size_t first = 0, count = 0;  // its entries in entries_
    };

    const Section* find(const std::string& section) const;
    const Entry* findKey(const Section& s, const std::string& key) const;
    bool same(Span span, const std::string& name) const;
    bool same(Span a, Span b) const;

    std::string text_;
    std::vector<Section> sections_;
    std::vector<Entry> entries_;
    bool indexed_ = false;
    // Open-addressing hash tables over the names as they compare (see
    // foldHash in ini_file.cpp): slot = 1 + the index of the first section
    // of that name, or of the first entry of that name in its section; 0 is
    // an empty slot.
    std::vector<uint32_t> sectionSlots_, keySlots_;
};

// One line of an INI text as the reads take it.
struct Line {
    enum class Kind : uint8_t {
        kBlank,    // nothing but blanks
        kSection,  // a section header: '[' up to the last ']' of the line
        kEntry,    // anything else: a key, with its value when the line has a '='
    };
    Kind kind = Kind::kBlank;
    size_t number = 0;      // 1 for the first line
    std::string name;       // the section or key name, without the blanks around it
    std::string value;      // an entry's value, without the blanks around it, quotes kept
    bool hasValue = false;  // the entry's line has a '='
};

// The lines of a text, split and parsed as Document splits and parses them.
// Entries before the first section belong to none and are never read; a
// name that begins with ';' is a comment.
std::vector<Line> lines(const std::string& text);

// One look-up in a text, searched line by line (see Document).
std::optional<std::string> lookup(const std::string& text, const char* section, const char* key);
std::vector<std::string> names(const std::string& text, const char* section);

// A value as the profile functions hand it out: when it begins and ends
// with the same quote character, single or double, and is at least two
// bytes long, without those two quotes.
std::string unquote(const std::string& value);

using Change = IniChange;

// The text after writing key=value into section. A null key removes the whole
// section, a null value removes the key. A missing section is added at the end,
// a missing key after the last line of its section; an existing key keeps its
// spelling. A value ends at its first line break. `existed` tells whether text
// came from a non-empty file, whose line ending is kept (a new file gets CRLF).
std::string update(const std::string& text, bool existed, const char* section, const char* key,
                   const char* value);

// The text after the changes, in order: the same bytes as calling update once
// for each change on the text the one before it left (a text that has become
// empty counts as a new file again).
std::string update(const std::string& text, bool existed, const std::vector<Change>& changes);

// The integer of a value as GetPrivateProfileInt reads it: only its first 29
// bytes count; leading control characters and blanks are skipped, then an
// optional sign, a base prefix ("0x" or "0X" hexadecimal, "0o" octal, "0b"
// binary; decimal otherwise) and the digits of that base up to the first
// other character ("42A9" is 42, "B4" is 0). Wraps at 32 bits.
int32_t parseInt(const std::string& text);

}  // namespace trellis::ini
