// Caller buffers for getter tests: heap blocks of exactly the size handed to
// the getter (a size of 0 gets a zero-length allocation, not a null pointer),
// pre-filled with a non-zero byte so that a getter relying on a terminator
// behind the copied bytes reads past the block and the sanitizer build
// reports it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace trellis::test {

class ExactBuffer {
public:
    explicit ExactBuffer(uint32_t size, char fill = 'Q') : size_(size), bytes_(new char[size]) {
        if (size > 0) std::memset(bytes_.get(), fill, size);
    }
    char* data() { return bytes_.get(); }
    uint32_t size() const { return size_; }
    char operator[](uint32_t i) const { return bytes_[i]; }
    // The first n bytes as a string.
    std::string first(uint32_t n) const { return std::string(bytes_.get(), n); }

private:
    uint32_t size_;
    std::unique_ptr<char[]> bytes_;
};

// A text of `width` characters, different for each seed, with no space or
// NUL, so that the trim rule keeps all of it.
inline std::string fullText(uint32_t width, int seed) {
    std::string s(width, ' ');
    for (uint32_t i = 0; i < width; ++i)
        s[i] = static_cast<char>('A' + (seed * 7 + static_cast<int>(i)) % 26);
    return s;
}

}  // namespace trellis::test
