#include "platform/profile_platform.h"

#include <cstring>

#include "platform/ini_file.h"

namespace trellis {
namespace {

// Copies text into out as a string read: at most size - 1 bytes and a NUL.
uint32_t copyOut(const std::string& text, char* out, uint32_t size) {
    const uint32_t n = text.size() < size - 1 ? static_cast<uint32_t>(text.size()) : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

// The default as the profile functions use it: trailing spaces removed, and
// enclosing quotes like a value's.
std::string defaultValue(const char* def) {
    std::string value = def != nullptr ? def : "";
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return ini::unquote(value);
}

}  // namespace

uint32_t ProfilePlatform::iniGetString(const char* section, const char* key, const char* def,
                                       char* out, uint32_t size, const char* file) {
    if (out == nullptr || size == 0) return 0;
    std::string text;
    const bool have = file != nullptr && readFile(file, text);
    if (section == nullptr || key == nullptr) {
        // Name lists: each name NUL-terminated, the list ended by a second
        // NUL. A list without a byte to spare counts as cut short, which
        // keeps size - 2 bytes and two NULs.
        std::string list;
        if (have)
            for (const auto& n : ini::names(text, section)) list += n + '\0';
        if (list.empty()) {
            // No key in the section (or no section): the default, as for a
            // missing key. No section in the file: an empty text.
            if (section != nullptr) return copyOut(defaultValue(def), out, size);
            out[0] = '\0';
            return 0;
        }
        if (size < 2) {
            out[0] = '\0';
            return 0;
        }
        uint32_t n = static_cast<uint32_t>(list.size());
        if (n > size - 2) {
            n = size - 2;
            out[n + 1] = '\0';
        }
        std::memcpy(out, list.data(), n);
        out[n] = '\0';
        return n;
    }
    std::optional<std::string> found;
    if (have) found = ini::lookup(text, section, key);
    return copyOut(found ? *found : defaultValue(def), out, size);
}

int32_t ProfilePlatform::iniGetInt(const char* section, const char* key, int32_t def,
                                   const char* file) {
    if (section == nullptr || key == nullptr || file == nullptr) return def;
    std::string text;
    if (!readFile(file, text)) return def;
    auto found = ini::lookup(text, section, key);
    if (!found || found->empty()) return def;
    return ini::parseInt(*found);
}

bool ProfilePlatform::iniWriteString(const char* section, const char* key, const char* value,
                                     const char* file) {
    if (section == nullptr || file == nullptr) return false;
    // A line break in a name would split the entry across lines of the file.
    if (std::strpbrk(section, "\r\n") != nullptr ||
        (key != nullptr && std::strpbrk(key, "\r\n") != nullptr))
        return false;
    // Deleting a key or section of a missing file leaves nothing to create.
    const bool deleting = key == nullptr || value == nullptr;
    return rewriteFile(file, !deleting, [&](const std::string& text, bool existed) {
        return ini::update(text, existed, section, key, value);
    });
}

}  // namespace trellis
