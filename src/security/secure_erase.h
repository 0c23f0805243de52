// The overwrite passes of secure erase, apart from opening and deleting the
// file so that each pass's content can be checked on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace trellis::erase {

// The largest working buffer of a pass: files of any length are written in
// chunks of at most this many bytes.
inline constexpr size_t kMaxChunk = size_t{1} << 20;

// Overwrites the first `length` bytes of `file` three times, each pass from
// offset 0 and flushed to the storage device before the next starts:
// 0x00 bytes, then 0xFF bytes, then capital letters 'A' + random() % 26 with
// one random() call per byte in file order (the bytes a single whole-file
// buffer would hold). chunkSize (1 to kMaxChunk) is the buffer size. False at
// the first seek, write or flush that fails.
bool overwrite(File& file, int64_t length, size_t chunkSize, const std::function<int()>& random);

}  // namespace trellis::erase
