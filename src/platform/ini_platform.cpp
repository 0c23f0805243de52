#include "platform/ini_platform.h"

#include <algorithm>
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

// A file whose last write lies less than this before the moment it was read
// may still change without a new stamp: file systems keep write times in
// steps (a clock tick, two seconds on FAT), and the system's own profile
// functions rewrite a file in place, same size and same file, within one
// step. Such a file is read again on every call until it has been quiet
// that long before a read.
constexpr int64_t kQuietNs = 3'000'000'000;

// A name with a line break would split the entry across lines of the file.
bool breaksLine(const char* name) {
    return name != nullptr && std::strpbrk(name, "\r\n") != nullptr;
}

}  // namespace

bool IniPlatform::refuse(const char* call, const char* why) {
    recordFailure(PlatformFailure::because(call, why));
    return false;
}

void IniPlatform::setIniCacheFiles(size_t files) {
    std::lock_guard<Mutex> lock(cacheMutex_);
    cacheFiles_ = files;
    if (cache_.size() > files)
        cache_.erase(cache_.begin(), cache_.end() - static_cast<std::ptrdiff_t>(files));
}

void IniPlatform::forget(const std::string& path) {
    std::lock_guard<Mutex> lock(cacheMutex_);
    cache_.erase(std::remove_if(cache_.begin(), cache_.end(),
                                [&](const Cached& c) { return c.path == path; }),
                 cache_.end());
}

// Settings are read at the moment they are needed, and other processes of
// the client change the files at any time: a read must answer from the file
// as it is now. Parsing it again on every call is what costs, so the parsed
// file is kept with its stamp and used again as long as the file's stamp is
// unchanged and the file had been quiet for a while when it was read (see
// kQuietNs); a stamp costs one status call instead of a whole read.
std::shared_ptr<const ini::Document> IniPlatform::iniDocument(const char* file, bool once) {
    const std::string path = file;
    std::shared_ptr<const ini::Document> kept;
    FileStamp keptStamp;
    {
        std::lock_guard<Mutex> lock(cacheMutex_);
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            if (it->path != path) continue;
            std::rotate(it, it + 1, cache_.end());  // most recently used goes last
            kept = cache_.back().document;
            keptStamp = cache_.back().stamp;
            break;
        }
    }
    // A file kept is used again while its stamp is what it was.
    if (kept) {
        FileStamp current;
        if (!fileStamp(file, current)) {
            forget(path);
            return nullptr;
        }
        if (current == keptStamp) return kept;
    }

    const int64_t readAt = fileTimeNow();
    std::string bytes;
    FileStamp stamp;
    if (!readFileStamped(file, bytes, stamp)) {
        forget(path);
        return nullptr;
    }
    const bool keep = bytes.size() <= kLargestCachedFile && stamp.modified < readAt - kQuietNs;
    auto document = std::make_shared<const ini::Document>(std::move(bytes), keep || !once);

    std::lock_guard<Mutex> lock(cacheMutex_);
    cache_.erase(std::remove_if(cache_.begin(), cache_.end(),
                                [&](const Cached& c) { return c.path == path; }),
                 cache_.end());
    if (keep && cacheFiles_ > 0) {
        if (cache_.size() >= cacheFiles_) cache_.erase(cache_.begin());  // the least recently used
        cache_.push_back({path, stamp, document});
    }
    return document;
}

namespace {

// A string read from a document (null: no readable file).
uint32_t getString(const ini::Document* document, const char* section, const char* key,
                   const char* def, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return 0;
    if (section == nullptr || key == nullptr) {
        // Name lists: each name NUL-terminated, the list ended by a second
        // NUL. A list without a byte to spare counts as cut short, which
        // keeps size - 2 bytes and two NULs.
        std::string list;
        if (document)
            for (const auto& n : document->names(section)) list += n + '\0';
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
    if (document) found = document->lookup(section, key);
    return copyOut(found ? *found : defaultValue(def), out, size);
}

int32_t getInt(const ini::Document* document, const char* section, const char* key, int32_t def) {
    if (document == nullptr || section == nullptr || key == nullptr) return def;
    auto found = document->lookup(section, key);
    if (!found || found->empty()) return def;
    return ini::parseInt(*found);
}

class ReadFile : public IniFile {
public:
    explicit ReadFile(std::shared_ptr<const ini::Document> document)
        : document_(std::move(document)) {}
    uint32_t getString(const char* section, const char* key, const char* def, char* out,
                       uint32_t size) const override {
        return trellis::getString(document_.get(), section, key, def, out, size);
    }
    int32_t getInt(const char* section, const char* key, int32_t def) const override {
        return trellis::getInt(document_.get(), section, key, def);
    }
    std::vector<std::string> keys(const char* section) const override {
        if (!document_ || section == nullptr) return {};
        return document_->names(section);
    }

private:
    std::shared_ptr<const ini::Document> document_;
};

}  // namespace

uint32_t IniPlatform::iniGetString(const char* section, const char* key, const char* def, char* out,
                                   uint32_t size, const char* file) {
    if (out == nullptr || size == 0) return 0;
    const auto document = file != nullptr ? iniDocument(file, true) : nullptr;
    return getString(document.get(), section, key, def, out, size);
}

int32_t IniPlatform::iniGetInt(const char* section, const char* key, int32_t def,
                               const char* file) {
    if (section == nullptr || key == nullptr || file == nullptr) return def;
    return getInt(iniDocument(file, true).get(), section, key, def);
}

std::unique_ptr<const IniFile> IniPlatform::iniRead(const char* file) {
    return std::make_unique<ReadFile>(file != nullptr ? iniDocument(file, false) : nullptr);
}

bool IniPlatform::iniWriteString(const char* section, const char* key, const char* value,
                                 const char* file) {
    if (section == nullptr) return refuse("iniWriteString", "no section");
    if (file == nullptr) return refuse("iniWriteString", "no file");
    if (breaksLine(section) || breaksLine(key))
        return refuse("iniWriteString", "a line break in a name");
    // Deleting a key or section of a missing file leaves nothing to create.
    const bool deleting = key == nullptr || value == nullptr;
    return rewriteFile(file, !deleting, [&](const std::string& text, bool existed) {
        return ini::update(text, existed, section, key, value);
    });
}

bool IniPlatform::iniWriteAll(const std::vector<IniChange>& changes, const char* file) {
    if (file == nullptr) return refuse("iniWriteAll", "no file");
    bool create = false;
    for (const IniChange& c : changes) {
        if (breaksLine(c.section.c_str()) || (c.key && breaksLine(c.key->c_str())))
            return refuse("iniWriteAll", "a line break in a name");
        // Only a change that writes a value makes a missing file.
        create = create || (c.key && c.value);
    }
    if (changes.empty()) return true;
    return rewriteFile(file, create, [&](const std::string& text, bool existed) {
        return ini::update(text, existed, changes);
    });
}

}  // namespace trellis
