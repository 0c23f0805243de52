// Secure erase: three overwrite passes, each flushed to disk, then deletion.
#include "security/secure_erase.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

#include "common/module_lock.h"
#include "common/texts.h"
#include "security/security.h"

namespace trellis {
namespace erase {
namespace {

uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// A working buffer of n bytes whose start is aligned to kAlignment.
class AlignedBuffer {
public:
    explicit AlignedBuffer(size_t n) : raw_(new uint8_t[n + kAlignment]) {
        const uintptr_t p = reinterpret_cast<uintptr_t>(raw_.get());
        data_ = raw_.get() + (kAlignment - p % kAlignment) % kAlignment;
    }
    uint8_t* data() { return data_; }

private:
    std::unique_ptr<uint8_t[]> raw_;
    uint8_t* data_;
};

}  // namespace

Letters::Letters(uint64_t seed) {
    for (uint64_t& s : s_) s = splitMix(seed);  // never all zero
}

uint64_t Letters::freshSeed() {
    static std::atomic<uint64_t> calls{0};
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    seed ^= rotl(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
                 21);
    seed ^= rotl(reinterpret_cast<uintptr_t>(&calls), 42);  // differs between processes with ASLR
    seed ^= ++calls * 0xD1B54A32D192ED03ull;
    return splitMix(seed);
}

uint64_t Letters::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

void Letters::fill(uint8_t* block, size_t n) {
    // Random bytes first, then each byte mapped onto A..Z in a second loop
    // that the compiler can run on whole vectors.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t r = next();
        std::memcpy(block + i, &r, 8);
    }
    if (i < n) {
        const uint64_t r = next();
        std::memcpy(block + i, &r, n - i);
    }
    for (size_t k = 0; k < n; ++k) block[k] = static_cast<uint8_t>('A' + ((block[k] * 26u) >> 8));
}

bool overwrite(File& file, int64_t length, size_t chunkSize, const LetterFill& letters) {
    if (length <= 0) return true;
    if (chunkSize == 0 || chunkSize > kMaxChunk) chunkSize = kMaxChunk;
    if (static_cast<uint64_t>(length) < chunkSize) chunkSize = static_cast<size_t>(length);
    AlignedBuffer buffer(chunkSize);

    for (int pass = 0; pass < 3; ++pass) {
        if (!file.seek(0)) return false;
        if (pass == 0) std::memset(buffer.data(), 0x00, chunkSize);
        if (pass == 1) std::memset(buffer.data(), 0xFF, chunkSize);
        for (int64_t done = 0; done < length;) {
            const uint64_t left = static_cast<uint64_t>(length - done);
            const size_t n = left < chunkSize ? static_cast<size_t>(left) : chunkSize;
            if (pass == 2) letters(buffer.data(), n);
            if (!file.write(buffer.data(), n)) return false;
            done += static_cast<int64_t>(n);
        }
        if (!file.flush()) return false;
    }
    return true;
}

bool overwrite(File& file, int64_t length, size_t chunkSize, const std::function<int()>& random) {
    return overwrite(file, length, chunkSize, [&random](uint8_t* block, size_t n) {
        for (size_t i = 0; i < n; ++i) block[i] = static_cast<uint8_t>('A' + random() % 26);
    });
}

}  // namespace erase

void Security::debugFailure(const char* line) {
    // Taken before the line goes out: writing it may fail in turn.
    const PlatformFailure why = platform_.lastFailure();
    platform_.debugOutput(line);
    if (why) platform_.debugOutput(why.text());
}

int32_t Security::SecureErase(const char* path) {
    platform_.clearFailure();  // a reason line tells of this erase only
    std::unique_ptr<File> file = path != nullptr ? platform_.openExclusive(path) : nullptr;
    if (!file) {
        debugFailure(texts::kEraseOpenFailed);
        return 0;
    }
    const int64_t length = file->size();
    if (length < 0) {
        debugFailure(texts::kEraseEmptyFile);  // the size could not be had
        return 0;
    }
    if (length == 0) {
        platform_.debugOutput(texts::kEraseEmptyFile);
        return 0;  // an empty file is kept
    }
    erase::Letters letters(erase::Letters::freshSeed());
    // The passes touch only the open file: other threads may call in meanwhile.
    const bool overwritten = outsideModuleLock([&] {
        return erase::overwrite(*file, length, erase::kMaxChunk,
                                [&letters](uint8_t* block, size_t n) { letters.fill(block, n); });
    });
    file.reset();  // close before deleting
    if (!overwritten) {
        debugFailure(texts::kEraseOverwriteFailed);
        return 0;
    }
    if (!platform_.deleteFile(path)) {
        debugFailure(texts::kEraseDeleteFailed);
        return 0;
    }
    platform_.debugOutput(texts::kEraseDone);
    return 1;
}

}  // namespace trellis
