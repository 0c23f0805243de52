// The profile (INI) functions of the platform seam, shared by every backend:
// the Windows profile rules live in one place (here and in ini_file.h), and a
// backend supplies only the file primitives: reading a whole file with its
// identity, and rewriting one under a lock between processes with a durable,
// atomic replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "platform/platform.h"

namespace trellis {

namespace ini {
class Document;
}

class IniPlatform : public Platform {
public:
    uint32_t iniGetString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* file) override;
    int32_t iniGetInt(const char* section, const char* key, int32_t def, const char* file) override;
    bool iniWriteString(const char* section, const char* key, const char* value,
                        const char* file) override;
    bool iniWriteAll(const std::vector<IniChange>& changes, const char* file) override;
    std::unique_ptr<const IniFile> iniRead(const char* file) override;

    // How many parsed files the read cache keeps (16 unless changed); 0
    // turns it off, so that every read reads and parses its file.
    void setIniCacheFiles(size_t files);

    // Files larger than this many bytes are never kept: a read parses them anew.
    static constexpr size_t kLargestCachedFile = 512 * 1024;

    // Which file a path leads to, and when it was last written. Two stamps
    // of one path are equal only while nobody has written the file between
    // them, as far as the file system can tell (see iniDocument).
    struct FileStamp {
        // Linux: device and inode. Windows: a number that changes with every
        // change seen in the file's folder, and the file's attributes.
        uint64_t volume = 0, index = 0;
        int64_t size = 0;
        int64_t modified = 0;  // last write, nanoseconds since 1970 (UTC)
        // Linux: the last change of the file's status. Windows: its creation.
        int64_t changed = 0;
        bool operator==(const FileStamp& o) const {
            return volume == o.volume && index == o.index && size == o.size &&
                   modified == o.modified && changed == o.changed;
        }
    };

protected:
    // Rewrites the file at path: locks it against the other writers of every
    // process, reads it ("" when empty), hands the content and whether the
    // file had any to edit, and replaces the file with edit's result in one
    // step, so that a reader sees the old content or the new, never a mix,
    // and the new content is on the storage device when the call returns.
    // (On Windows a file that another program keeps open cannot be
    // replaced: after a short wait it is written over in place, as the
    // system's own profile functions write every file, and a reader may
    // then see a mix.)
    // Temporary files that writers killed before they finished left beside
    // the file are removed. A missing file is created only when create is
    // true; a missing file that is not to be created counts as done. False
    // when the file could not be read, written or replaced (the old file is
    // then left whole).
    virtual bool rewriteFile(
        const char* path, bool create,
        const std::function<std::string(const std::string& text, bool existed)>& edit) = 0;

    // The stamp of the regular file at path; false when there is none.
    virtual bool fileStamp(const char* path, FileStamp& stamp) = 0;
    // Reads a whole regular file with the stamp it had when the reading
    // began; false when it cannot be read.
    virtual bool readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) = 0;
    // The current time on the clock of FileStamp::modified.
    virtual int64_t fileTimeNow() = 0;

private:
    // Records the reason of a write refused before any file is touched;
    // false, for the refusal to return.
    bool refuse(const char* call, const char* why);

    // The parsed content of file, or null when it cannot be read. For one
    // look-up (`once`) a file not kept is searched line by line.
    std::shared_ptr<const ini::Document> iniDocument(const char* file, bool once);
    void forget(const std::string& path);

    struct Cached {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const ini::Document> document;
    };
    // Most recently used last. The host calls from one thread at a time, but
    // nothing in a profile read was ever unsafe to call from two, so the
    // cache stays that way too.
    Mutex cacheMutex_;
    std::vector<Cached> cache_;
    size_t cacheFiles_ = 16;
};

}  // namespace trellis
