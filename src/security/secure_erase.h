// The overwrite passes of secure erase, apart from opening and deleting the
// file so that each pass's content can be checked on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace trellis::erase {

// The largest working buffer of a pass: files of any length are written in
// blocks of at most this many bytes, from a buffer aligned to kAlignment.
inline constexpr size_t kMaxChunk = size_t{1} << 22;
inline constexpr size_t kAlignment = 4096;

// Fills n bytes with capital letters.
using LetterFill = std::function<void(uint8_t* block, size_t n)>;

// Overwrites the first `length` bytes of `file` three times, each pass from
// offset 0 and flushed to the storage device before the next starts:
// 0x00 bytes, then 0xFF bytes, then the letters that `letters` puts into
// each block in file order. chunkSize (1 to kMaxChunk; 0 for kMaxChunk) is
// the block size. False at the first seek, write or flush that fails.
bool overwrite(File& file, int64_t length, size_t chunkSize, const LetterFill& letters);

// As above, with the letters 'A' + random() % 26 from one random() call per
// byte in file order (the bytes a single whole-file buffer would hold).
bool overwrite(File& file, int64_t length, size_t chunkSize, const std::function<int()>& random);

// The letters of the third pass: A to Z from xoshiro256**, eight letters
// per 64-bit output (each byte b gives 'A' + b * 26 / 256). Not a secret:
// the generator's period (2^256 - 1) keeps blocks from repeating, and a
// fresh seed per erase keeps one file's letters from predicting another's.
class Letters {
public:
    explicit Letters(uint64_t seed);
    // A seed that differs from call to call and from process to process.
    static uint64_t freshSeed();
    void fill(uint8_t* block, size_t n);

private:
    uint64_t next();
    uint64_t s_[4];
};

}  // namespace trellis::erase
