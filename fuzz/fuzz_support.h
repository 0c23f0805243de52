// Shared pieces of the fuzz harnesses: a platform that keeps the module away
// from everything outside the process, and a reader that takes values from
// the fuzzer's input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/native_platform.h"

namespace trellis::fuzz {

// Reads are real (the sample installation under examples/client is the run
// path); nothing is written, deleted, started or loaded, and the clock is
// fixed, so that every input runs the same way each time.
class FuzzPlatform : public NativePlatform {
public:
    bool iniWriteString(const char*, const char*, const char*, const char*) override {
        return false;
    }
    uint32_t tickCount() override { return 1000000; }
    bool localTime(std::tm& out) override {
        out = std::tm{};
        out.tm_year = 126;
        out.tm_mon = 11;
        out.tm_mday = 13;
        out.tm_hour = 9;
        out.tm_min = 30;
        return true;
    }
    bool getEnv(const char*, std::string&) override { return false; }
    bool setEnv(const char*, const char*) override { return true; }
    std::string modulePath() override {
        return std::string(TRELLIS_SOURCE_DIR) + "/examples/client/bin/host.exe";
    }
    void debugOutput(const std::string&) override {}
    void* loadLibrary(const char*) override { return nullptr; }
    std::vector<std::string> processNames() override { return {}; }
    int64_t startProcess(const std::string&, const std::vector<std::string>&) override { return 0; }
    std::unique_ptr<File> openExclusive(const char*) override { return nullptr; }
    bool deleteFile(const char*) override { return false; }
    bool appendToFile(const char*, const std::string&) override { return false; }
};

inline std::string sampleRunPath() { return std::string(TRELLIS_SOURCE_DIR) + "/examples/client"; }

// Takes bytes from the front of the input; an exhausted input gives zeros
// and empty texts.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return size_ == 0; }
    size_t left() const { return size_; }
    uint8_t byte() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return v;
    }
    // A text of a length given by the next byte (at most max).
    std::string text(size_t max = 255) {
        size_t n = byte();
        if (n > max) n = max;
        return bytes(n);
    }
    std::string bytes(size_t n) {
        if (n > size_) n = size_;
        std::string s(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return s;
    }
    std::string rest() { return bytes(size_); }

private:
    const uint8_t* data_;
    size_t size_;
};

// A heap buffer of exactly n bytes (never 0), so that the address sanitizer
// sees a write past what a caller passed.
inline std::vector<char> exactBuffer(size_t n) { return std::vector<char>(n == 0 ? 1 : n, '\0'); }

}  // namespace trellis::fuzz
