// Secure erase: three overwrite passes, each flushed to disk, then deletion.
#include "security/secure_erase.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/module_lock.h"
#include "common/texts.h"
#include "security/security.h"

namespace trellis {
namespace erase {

bool overwrite(File& file, int64_t length, size_t chunkSize, const std::function<int()>& random) {
    if (length <= 0) return true;
    if (chunkSize == 0 || chunkSize > kMaxChunk) chunkSize = kMaxChunk;
    if (static_cast<uint64_t>(length) < chunkSize) chunkSize = static_cast<size_t>(length);
    std::vector<uint8_t> buffer(chunkSize);

    for (int pass = 0; pass < 3; ++pass) {
        if (!file.seek(0)) return false;
        if (pass == 0) std::memset(buffer.data(), 0x00, buffer.size());
        if (pass == 1) std::memset(buffer.data(), 0xFF, buffer.size());
        for (int64_t done = 0; done < length;) {
            const uint64_t left = static_cast<uint64_t>(length - done);
            const size_t n = left < chunkSize ? static_cast<size_t>(left) : chunkSize;
            if (pass == 2)
                for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>('A' + random() % 26);
            if (!file.write(buffer.data(), n)) return false;
            done += static_cast<int64_t>(n);
        }
        if (!file.flush()) return false;
    }
    return true;
}

}  // namespace erase

int32_t Security::SecureErase(const char* path) {
    std::unique_ptr<File> file = path != nullptr ? platform_.openExclusive(path) : nullptr;
    if (!file) {
        platform_.debugOutput(texts::kEraseOpenFailed);
        return 0;
    }
    const int64_t length = file->size();
    if (length <= 0) {
        platform_.debugOutput(texts::kEraseEmptyFile);
        return 0;  // an empty file is kept
    }
    // The runtime's generator, unseeded here, as the letters pass has always used.
    // The passes touch only the open file: other threads may call in meanwhile.
    const bool overwritten = outsideModuleLock(
        [&] { return erase::overwrite(*file, length, erase::kMaxChunk, [] { return std::rand(); }); });
    file.reset();  // close before deleting
    if (!overwritten) {
        platform_.debugOutput(texts::kEraseOverwriteFailed);
        return 0;
    }
    if (!platform_.deleteFile(path)) {
        platform_.debugOutput(texts::kEraseDeleteFailed);
        return 0;
    }
    platform_.debugOutput(texts::kEraseDone);
    return 1;
}

}  // namespace trellis
