#include "platform/ini_file.h"

#include <cstdint>
#include <cstring>

#include "common/cp949.h"

namespace trellis::ini {
namespace {

// The lines of a text; a line ends at CRLF, LF or a lone CR.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Blanks around names and values: space, tab, vertical tab, form feed and
// the old end-of-file mark Ctrl-Z. None of them is ever a trail byte.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

// Narrows [b, e) of s to its part without blanks at either end.
void trimRange(const std::string& s, size_t& b, size_t& e) {
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    trimRange(s, b, e);
    return s.substr(b, e - b);
}

// One line of an INI text, as positions in the text.
struct LineView {
    enum Kind { kBlank, kSection, kEntry } kind = kBlank;
    size_t nameBegin = 0, nameEnd = 0;    // the section or key name, trimmed
    size_t valueBegin = 0, valueEnd = 0;  // an entry's value, trimmed, quotes kept
    bool hasValue = false;                // the entry's line has a '='
};

// Parses the line [begin, end) of text.
LineView parseLine(const std::string& text, size_t begin, size_t end) {
    LineView line;
    size_t b = begin, e = end;
    trimRange(text, b, e);
    if (b == e) return line;
    if (text[b] == '[') {
        // A header ends at the last ']' of the line; without one the line
        // is no header.
        size_t close = e - 1;
        while (close > b && text[close] != ']') --close;
        if (close > b) {
            line.kind = LineView::kSection;
            line.nameBegin = b + 1;
            line.nameEnd = close;
            trimRange(text, line.nameBegin, line.nameEnd);
            return line;
        }
    }
    line.kind = LineView::kEntry;
    const void* eq = std::memchr(text.data() + b, '=', e - b);
    line.nameBegin = b;
    line.nameEnd =
        eq != nullptr ? static_cast<size_t>(static_cast<const char*>(eq) - text.data()) : e;
    if (eq != nullptr) {
        line.hasValue = true;
        line.valueBegin = line.nameEnd + 1;
        line.valueEnd = e;
        trimRange(text, line.valueBegin, line.valueEnd);
    }
    trimRange(text, line.nameBegin, line.nameEnd);
    return line;
}

LineView parseLine(const std::string& line) { return parseLine(line, 0, line.size()); }

std::string nameOf(const std::string& text, const LineView& line) {
    return text.substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

// A value is one line of the file: a line break in it would otherwise add
// lines (even sections and keys) of the caller's making, so it ends the value.
std::string firstLine(const char* value) {
    std::string v = value;
    size_t br = v.find_first_of("\r\n");
    if (br != std::string::npos) v.erase(br);
    return v;
}

bool sameName(const std::string& text, const LineView& line, const std::string& trimmedName) {
    return cp949::equalsIgnoreCase(text.data() + line.nameBegin, line.nameEnd - line.nameBegin,
                                   trimmedName.data(), trimmedName.size());
}

// Writes key=value into section of lines (see update).
void apply(std::vector<std::string>& lines, const char* section, const char* key,
           const char* value) {
    const std::string wantedSection = trim(section);
    // Locate the first matching section: its header and the end of its body.
    size_t header = lines.size(), end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        LineView line = parseLine(lines[i]);
        if (line.kind != LineView::kSection) continue;
        if (header == lines.size()) {
            if (sameName(lines[i], line, wantedSection)) header = i;
        } else {
            end = i;
            break;
        }
    }

    if (key == nullptr) {
        if (header != lines.size()) lines.erase(lines.begin() + header, lines.begin() + end);
    } else if (header == lines.size()) {
        if (value != nullptr) {
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(std::string(key) + "=" + firstLine(value));
        }
    } else {
        const std::string wantedKey = trim(key);
        size_t found = lines.size();
        std::string foundKey;
        size_t lastEntry = header;
        for (size_t i = header + 1; i < end; ++i) {
            LineView line = parseLine(lines[i]);
            if (line.kind != LineView::kBlank) lastEntry = i;
            if (found == lines.size() && line.kind == LineView::kEntry &&
                sameName(lines[i], line, wantedKey)) {
                found = i;
                foundKey = nameOf(lines[i], line);
            }
        }
        if (found != lines.size()) {
            // The key keeps the spelling it has in the file; only its value changes.
            if (value == nullptr)
                lines.erase(lines.begin() + found);
            else
                lines[found] = foundKey + "=" + firstLine(value);
        } else if (value != nullptr) {
            lines.insert(lines.begin() + lastEntry + 1, std::string(key) + "=" + firstLine(value));
        }
    }
}

// The line ending a rewrite keeps: the file's own, CRLF for a new file.
std::string lineEnding(const std::string& text, bool existed) {
    if (existed && text.find("\r\n") == std::string::npos) {
        if (text.find('\n') != std::string::npos) return "\n";
        if (text.find('\r') != std::string::npos) return "\r";
    }
    return "\r\n";
}

std::string join(const std::vector<std::string>& lines, const std::string& eol) {
    size_t size = 0;
    for (const auto& l : lines) size += l.size() + eol.size();
    std::string out;
    out.reserve(size);
    for (const auto& l : lines) {
        out += l;
        out += eol;
    }
    return out;
}

}  // namespace

// ---- lines ---------------------------------------------------------------------

std::vector<Line> lines(const std::string& text) {
    std::vector<Line> out;
    const size_t n = text.size();
    size_t start = 0;
    for (size_t number = 1; start < n; ++number) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = n;
        const LineView view = parseLine(text, start, end);
        Line line;
        line.number = number;
        line.kind = view.kind == LineView::kSection ? Line::Kind::kSection
                    : view.kind == LineView::kEntry ? Line::Kind::kEntry
                                                    : Line::Kind::kBlank;
        line.name = text.substr(view.nameBegin, view.nameEnd - view.nameBegin);
        line.hasValue = view.hasValue;
        if (view.hasValue)
            line.value = text.substr(view.valueBegin, view.valueEnd - view.valueBegin);
        out.push_back(std::move(line));
        if (end == n) break;
        start = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

// ---- Document ----------------------------------------------------------------

namespace {

// A hash of a name as cp949::equalsIgnoreCase compares it: ASCII letters
// upper-cased, a double-byte character taken whole, stepped over exactly as
// that comparison steps over it; so names it finds equal hash alike.
uint64_t foldHash(const char* p, size_t n, uint64_t seed) {
    uint64_t h = 14695981039346656037ull ^ (seed * 0x9E3779B97F4A7C15ull);  // FNV-1a
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(p[i]);
        if (cp949::isLeadByte(c) && i + 1 < n &&
            cp949::isTrailByte(static_cast<unsigned char>(p[i + 1]))) {
            h = (h ^ c) * 1099511628211ull;
            c = static_cast<unsigned char>(p[++i]);
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 'a' + 'A');
        }
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Room for count names at most half full: a power of two, at least 8.
size_t tableSize(size_t count) {
    size_t size = 8;
    while (size < 2 * count) size *= 2;
    return size;
}

}  // namespace

Document::Document(std::string text, bool indexed) : text_(std::move(text)), indexed_(indexed) {
    const size_t n = text_.size();
    size_t start = 0;
    while (start < n) {
        size_t end = text_.find_first_of("\r\n", start);
        if (end == std::string::npos) end = n;
        const LineView line = parseLine(text_, start, end);
        if (line.kind == LineView::kSection) {
            Section s;
            s.name = {line.nameBegin, line.nameEnd - line.nameBegin};
            s.first = entries_.size();
            sections_.push_back(s);
        } else if (line.kind == LineView::kEntry && !sections_.empty()) {
            // Lines before the first section belong to none and are never read.
            Entry entry;
            entry.name = {line.nameBegin, line.nameEnd - line.nameBegin};
            entry.value = {line.valueBegin, line.valueEnd - line.valueBegin};
            entry.hasValue = line.hasValue;
            entry.section = sections_.size() - 1;
            entries_.push_back(entry);
            ++sections_.back().count;
        }
        if (end == n) break;
        start = end + ((text_[end] == '\r' && end + 1 < n && text_[end + 1] == '\n') ? 2 : 1);
    }
    // Tables index at most 2^32 - 1 names; a larger text is searched line by line.
    if (!indexed_ || entries_.size() >= UINT32_MAX / 2 || sections_.size() >= UINT32_MAX / 2) {
        indexed_ = false;
        return;
    }
    sectionSlots_.assign(tableSize(sections_.size()), 0);
    keySlots_.assign(tableSize(entries_.size()), 0);
    const size_t sectionMask = sectionSlots_.size() - 1, keyMask = keySlots_.size() - 1;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const Span name = sections_[i].name;
        size_t slot = foldHash(text_.data() + name.pos, name.len, 0) & sectionMask;
        // The first section of a name keeps its slot.
        while (sectionSlots_[slot] != 0 && !same(sections_[sectionSlots_[slot] - 1].name, name))
            slot = (slot + 1) & sectionMask;
        if (sectionSlots_[slot] == 0) sectionSlots_[slot] = static_cast<uint32_t>(i + 1);
    }
    for (size_t e = 0; e < entries_.size(); ++e) {
        const Entry& entry = entries_[e];
        size_t slot =
            foldHash(text_.data() + entry.name.pos, entry.name.len, entry.section + 1) & keyMask;
        // The first entry of a name in its section keeps its slot.
        while (keySlots_[slot] != 0) {
            const Entry& held = entries_[keySlots_[slot] - 1];
            if (held.section == entry.section && same(held.name, entry.name)) break;
            slot = (slot + 1) & keyMask;
        }
        if (keySlots_[slot] == 0) keySlots_[slot] = static_cast<uint32_t>(e + 1);
    }
}

bool Document::same(Span span, const std::string& name) const {
    return cp949::equalsIgnoreCase(text_.data() + span.pos, span.len, name.data(), name.size());
}

bool Document::same(Span a, Span b) const {
    return cp949::equalsIgnoreCase(text_.data() + a.pos, a.len, text_.data() + b.pos, b.len);
}

const Document::Section* Document::find(const std::string& wanted) const {
    // The first matching section decides.
    if (indexed_) {
        const size_t mask = sectionSlots_.size() - 1;
        for (size_t slot = foldHash(wanted.data(), wanted.size(), 0) & mask;
             sectionSlots_[slot] != 0; slot = (slot + 1) & mask) {
            const Section& s = sections_[sectionSlots_[slot] - 1];
            if (same(s.name, wanted)) return &s;
        }
        return nullptr;
    }
    for (const Section& s : sections_)
        if (same(s.name, wanted)) return &s;
    return nullptr;
}

const Document::Entry* Document::findKey(const Section& s, const std::string& wanted) const {
    // The first entry of that name decides.
    if (indexed_) {
        const size_t section = static_cast<size_t>(&s - sections_.data());
        const size_t mask = keySlots_.size() - 1;
        for (size_t slot = foldHash(wanted.data(), wanted.size(), section + 1) & mask;
             keySlots_[slot] != 0; slot = (slot + 1) & mask) {
            const Entry& e = entries_[keySlots_[slot] - 1];
            if (e.section == section && same(e.name, wanted)) return &e;
        }
        return nullptr;
    }
    for (size_t i = s.first; i < s.first + s.count; ++i)
        if (same(entries_[i].name, wanted)) return &entries_[i];
    return nullptr;
}

std::optional<std::string> Document::lookup(const char* section, const char* key) const {
    if (section == nullptr || key == nullptr) return std::nullopt;
    const Section* s = find(trim(section));
    if (s == nullptr) return std::nullopt;
    const Entry* e = findKey(*s, trim(key));
    // An entry without '=' decides too: it has no value.
    if (e == nullptr || !e->hasValue) return std::nullopt;
    return unquote(text_.substr(e->value.pos, e->value.len));
}

std::vector<std::string> Document::names(const char* section) const {
    std::vector<std::string> out;
    if (section == nullptr) {
        // An empty name would end the list early: it is not listed.
        for (const Section& s : sections_)
            if (s.name.len > 0) out.push_back(text_.substr(s.name.pos, s.name.len));
        return out;
    }
    const Section* s = find(trim(section));
    if (s == nullptr) return out;
    for (size_t i = s->first; i < s->first + s->count; ++i) {
        const Entry& e = entries_[i];
        // Lines without '=' and comment lines are not listed as keys.
        if (e.hasValue && (e.name.len == 0 || text_[e.name.pos] != ';'))
            out.push_back(text_.substr(e.name.pos, e.name.len));
    }
    return out;
}

std::optional<std::string> lookup(const std::string& text, const char* section, const char* key) {
    return Document(text, false).lookup(section, key);
}

std::vector<std::string> names(const std::string& text, const char* section) {
    return Document(text, false).names(section);
}

// ---- values and rewrites -------------------------------------------------------

std::string unquote(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

std::string update(const std::string& text, bool existed, const char* section, const char* key,
                   const char* value) {
    std::vector<std::string> lines = splitLines(text);
    const std::string eol = lineEnding(text, existed);
    apply(lines, section, key, value);
    return join(lines, eol);
}

std::string update(const std::string& text, bool existed, const std::vector<Change>& changes) {
    std::vector<std::string> lines = splitLines(text);
    std::string eol = lineEnding(text, existed);
    for (const Change& c : changes) {
        // A text that the changes before emptied would be a new, empty file
        // to the next write: it starts again with CRLF.
        if (lines.empty()) eol = "\r\n";
        apply(lines, c.section.c_str(), c.key ? c.key->c_str() : nullptr,
              c.value ? c.value->c_str() : nullptr);
    }
    // Lines hold no line break (names with one are refused, values end at
    // their first), so joining them and splitting again gives the same
    // lines: one join at the end is what a join after each change gives.
    return join(lines, eol);
}

int32_t parseInt(const std::string& text) {
    // GetPrivateProfileInt reads the value into a 30-character buffer first.
    const std::string t = text.substr(0, 29);
    size_t i = 0;
    while (i < t.size() && static_cast<unsigned char>(t[i]) <= ' ' && t[i] != '\0') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    uint32_t base = 10;
    if (i + 1 < t.size() && t[i] == '0') {
        const char p = t[i + 1];
        if (p == 'x' || p == 'X')
            base = 16;
        else if (p == 'o')
            base = 8;
        else if (p == 'b')
            base = 2;
        if (base != 10) i += 2;
    }
    uint32_t v = 0;  // wraps like the system's conversion to a 32-bit integer
    for (; i < t.size(); ++i) {
        const char c = t[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        if (digit >= base) break;
        v = v * base + digit;
    }
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
}

}  // namespace trellis::ini
