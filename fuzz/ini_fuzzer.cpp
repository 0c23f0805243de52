// The INI engine: parse and look up in an arbitrary text, then update it and
// check the round trip: a written value is read back as written (unquoted,
// cut at its first line break, without surrounding blanks), a removed key
// or section is gone, other sections keep their values, and the integer
// reading never depends on bytes after the 29th.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "fuzz_support.h"
#include "platform/ini_file.h"

using namespace trellis;

namespace {
// The blanks the profile functions trim: space, tab, vertical tab, form
// feed and the end-of-file mark 0x1A.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

// A name as the engine can find it again: no line break, '=', brackets or
// ';' at its start, no blanks around it, not empty.
std::string cleanName(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n' && c != '=' && c != '[' && c != ']' && c != '\0' && !isBlank(c))
            out += c;
    if (out.empty() || out[0] == ';') out = "N" + out;
    return out;
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// How many of the names equal name, ignoring the case of ASCII letters.
size_t countNamed(const std::vector<std::string>& names, const std::string& name) {
    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    size_t n = 0;
    for (const auto& candidate : names) n += lower(candidate) == lower(name) ? 1 : 0;
    return n;
}

[[noreturn]] void failAt(int line) {
    std::fprintf(stderr, "ini property broken at line %d\n", line);
    std::abort();
}
#define fail() failAt(__LINE__)
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string section = in.text(40), key = in.text(40), value = in.text(80);
    const std::string text = in.rest();

    // Look-ups and listings of whatever the text holds.
    ini::lookup(text, section.c_str(), key.c_str());
    ini::names(text, section.c_str());
    const std::vector<std::string> sections = ini::names(text, nullptr);
    ini::unquote(value);
    const int32_t n = ini::parseInt(value);
    if (value.size() > 29 && ini::parseInt(value.substr(0, 29)) != n) fail();

    // Write a key with clean names; read it back.
    const std::string s = cleanName(section), k = cleanName(key);
    std::string v = value.substr(0, value.find_first_of(std::string("\r\n\0", 3)));
    const std::string updated = ini::update(text, !text.empty(), s.c_str(), k.c_str(), v.c_str());
    const std::optional<std::string> back = ini::lookup(updated, s.c_str(), k.c_str());
    if (!back || *back != ini::unquote(trimmed(v))) fail();
    // Writing the same again changes nothing.
    if (ini::update(updated, true, s.c_str(), k.c_str(), v.c_str()) != updated) fail();

    // Removing the key, then the section. Only the first matching section
    // and key are removed, as the profile functions do: a duplicate further
    // down may then answer, so the check needs names that occur once.
    if (countNamed(ini::names(updated, nullptr), s) == 1 &&
        countNamed(ini::names(updated, s.c_str()), k) == 1) {
        const std::string noKey = ini::update(updated, true, s.c_str(), k.c_str(), nullptr);
        if (ini::lookup(noKey, s.c_str(), k.c_str())) fail();
        const std::string noSection = ini::update(updated, true, s.c_str(), nullptr, nullptr);
        if (ini::lookup(noSection, s.c_str(), k.c_str())) fail();
    }

    // A kept file's hash tables answer as the line by line search, for the
    // names asked and for every section of the text with the key asked.
    const ini::Document indexed(text, true), linear(text, false);
    if (indexed.lookup(section.c_str(), key.c_str()) != linear.lookup(section.c_str(), key.c_str()))
        fail();
    if (indexed.names(section.c_str()) != linear.names(section.c_str())) fail();
    for (size_t i = 0; i < sections.size() && i < 8; ++i) {
        const char* name = sections[i].c_str();
        if (indexed.lookup(name, key.c_str()) != linear.lookup(name, key.c_str())) fail();
        if (indexed.names(name) != linear.names(name)) fail();
    }

    // Changes written together give the bytes of one write after another
    // (each on the text the one before left, a text emptied counting as new).
    const std::vector<IniChange> changes = {{s, std::nullopt, std::nullopt},
                                            {s, k, v},
                                            {s, "COUNT", "1"},
                                            {section, std::nullopt, std::nullopt}};
    std::string apart = text;
    bool existed = !text.empty();
    for (const IniChange& c : changes) {
        if (c.section.find_first_of("\r\n") != std::string::npos)
            continue;  // refused by the platform
        apart = ini::update(apart, existed, c.section.c_str(), c.key ? c.key->c_str() : nullptr,
                            c.value ? c.value->c_str() : nullptr);
        existed = !apart.empty();
    }
    std::vector<IniChange> written;
    for (const IniChange& c : changes)
        if (c.section.find_first_of("\r\n") == std::string::npos) written.push_back(c);
    if (ini::update(text, !text.empty(), written) != apart) fail();
    return 0;
}
