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
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Blanks around names and values: space, tab, vertical tab, form feed and
// the old end-of-file mark Ctrl-Z. None of them is ever a trail byte.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// One line of an INI text.
struct Line {
    enum Kind { kBlank, kSection, kEntry } kind = kBlank;
    std::string name;       // the section or key name, trimmed
    std::string value;      // an entry's value, trimmed, quotes kept
    bool hasValue = false;  // the entry's line has a '='
};

Line parse(const std::string& text) {
    Line line;
    std::string t = trim(text);
    if (t.empty()) return line;
    if (t[0] == '[') {
        // A header ends at the last ']' of the line; without one the line
        // is no header.
        size_t close = t.rfind(']');
        if (close != std::string::npos) {
            line.kind = Line::kSection;
            line.name = trim(t.substr(1, close - 1));
            return line;
        }
    }
    line.kind = Line::kEntry;
    size_t eq = t.find('=');
    line.name = trim(t.substr(0, eq));
    if (eq != std::string::npos) {
        line.hasValue = true;
        line.value = trim(t.substr(eq + 1));
    }
    return line;
}

// A value is one line of the file: a line break in it would otherwise add
// lines (even sections and keys) of the caller's making, so it ends the value.
std::string firstLine(const char* value) {
    std::string v = value;
    size_t br = v.find_first_of("\r\n");
    if (br != std::string::npos) v.erase(br);
    return v;
}

bool sameName(const std::string& a, const char* b) {
    std::string tb = trim(b);
    return cp949::equalsIgnoreCase(a.data(), a.size(), tb.data(), tb.size());
}

}  // namespace

std::string unquote(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::string> lookup(const std::string& text, const char* section, const char* key) {
    bool inSection = false;
    for (const auto& raw : splitLines(text)) {
        Line line = parse(raw);
        if (line.kind == Line::kSection) {
            if (inSection) return std::nullopt;  // the first matching section decides
            inSection = sameName(line.name, section);
            continue;
        }
        // The first entry of that name decides, even one without a value.
        if (inSection && line.kind == Line::kEntry && sameName(line.name, key)) {
            if (!line.hasValue) return std::nullopt;
            return unquote(line.value);
        }
    }
    return std::nullopt;
}

std::vector<std::string> names(const std::string& text, const char* section) {
    std::vector<std::string> out;
    bool inSection = false;
    for (const auto& raw : splitLines(text)) {
        Line line = parse(raw);
        if (line.kind == Line::kSection) {
            if (section == nullptr) {
                // An empty name would end the list early: it is not listed.
                if (!line.name.empty()) out.push_back(line.name);
                continue;
            }
            if (inSection) break;  // keys come from the first matching section only
            inSection = sameName(line.name, section);
            continue;
        }
        // Lines without '=' and comment lines are not listed as keys.
        if (section != nullptr && inSection && line.kind == Line::kEntry && line.hasValue &&
            (line.name.empty() || line.name[0] != ';'))
            out.push_back(line.name);
    }
    return out;
}

std::string update(const std::string& text, bool existed, const char* section, const char* key,
                   const char* value) {
    std::vector<std::string> lines = splitLines(text);
    std::string eol = "\r\n";
    if (existed && text.find("\r\n") == std::string::npos) {
        if (text.find('\n') != std::string::npos) eol = "\n";
        else if (text.find('\r') != std::string::npos) eol = "\r";
    }

    // Locate the first matching section: its header and the end of its body.
    size_t header = lines.size(), end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        Line line = parse(lines[i]);
        if (line.kind != Line::kSection) continue;
        if (header == lines.size()) {
            if (sameName(line.name, section)) header = i;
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
        size_t found = lines.size();
        std::string foundKey;
        size_t lastEntry = header;
        for (size_t i = header + 1; i < end; ++i) {
            Line line = parse(lines[i]);
            if (line.kind != Line::kBlank) lastEntry = i;
            if (found == lines.size() && line.kind == Line::kEntry && sameName(line.name, key)) {
                found = i;
                foundKey = line.name;
            }
        }
        if (found != lines.size()) {
            // The key keeps the spelling it has in the file; only its value changes.
            if (value == nullptr) lines.erase(lines.begin() + found);
            else lines[found] = foundKey + "=" + firstLine(value);
        } else if (value != nullptr) {
            lines.insert(lines.begin() + lastEntry + 1, std::string(key) + "=" + firstLine(value));
        }
    }

    std::string out;
    for (const auto& l : lines) out += l + eol;
    return out;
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
        if (p == 'x' || p == 'X') base = 16;
        else if (p == 'o') base = 8;
        else if (p == 'b') base = 2;
        if (base != 10) i += 2;
    }
    uint32_t v = 0;  // wraps like the system's conversion to a 32-bit integer
    for (; i < t.size(); ++i) {
        const char c = t[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'z') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z') digit = static_cast<uint32_t>(c - 'A' + 10);
        else break;
        if (digit >= base) break;
        v = v * base + digit;
    }
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
}

}  // namespace trellis::ini
