#include "platform/ini_file.h"

#include <cstdint>
#include <cstring>

#include "common/cp949.h"

namespace trellis::ini {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = (nl == std::string::npos) ? text.size() : nl;
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.substr(start, stop - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string> sectionName(const std::string& line) {
    std::string t = trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    size_t close = t.find(']');
    std::string name = t.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    return trim(name);
}

// Splits a "key=value" line; false for lines without '='.
bool splitEntry(const std::string& line, std::string& key, std::string& value) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return true;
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

std::optional<std::string> lookup(const std::string& text, const char* section, const char* key) {
    bool inSection = false;
    for (const auto& line : splitLines(text)) {
        if (auto name = sectionName(line)) {
            if (inSection) return std::nullopt;  // the first matching section decides
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        std::string k, v;
        if (splitEntry(line, k, v) && sameName(k, key)) return v;
    }
    return std::nullopt;
}

std::vector<std::string> names(const std::string& text, const char* section) {
    std::vector<std::string> out;
    bool inSection = false;
    for (const auto& line : splitLines(text)) {
        if (auto name = sectionName(line)) {
            if (section == nullptr) {
                out.push_back(*name);
                continue;
            }
            if (inSection) break;  // keys come from the first matching section only
            inSection = sameName(*name, section);
            continue;
        }
        std::string k, v;
        if (section != nullptr && inSection && splitEntry(line, k, v)) out.push_back(k);
    }
    return out;
}

std::string update(const std::string& text, bool existed, const char* section, const char* key,
                   const char* value) {
    std::vector<std::string> lines = splitLines(text);
    std::string eol = "\r\n";
    if (existed && text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos)
        eol = "\n";

    // Locate the first matching section: its header and the end of its body.
    size_t header = lines.size(), end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (!name) continue;
        if (header == lines.size()) {
            if (sameName(*name, section)) header = i;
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
            if (!trim(lines[i]).empty()) lastEntry = i;
            std::string k, v;
            if (found == lines.size() && splitEntry(lines[i], k, v) && sameName(k, key)) {
                found = i;
                foundKey = k;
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
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t v = 0;  // wraps like the C runtime's conversion to a 32-bit int
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) v = 0u - v;
    return static_cast<int32_t>(v);
}

}  // namespace trellis::ini
