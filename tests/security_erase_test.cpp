// Secure erase: the content of each overwrite pass, failures inside a pass,
// lengths past 2 GiB, and the whole call on real files (what is kept, what
// is deleted, which message is sent).
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/texts.h"
#include "module.h"
#include "security/secure_erase.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace trellis::test {
namespace {

// A deterministic stand-in for rand(): a small linear congruential sequence.
struct Sequence {
    uint32_t state;
    int operator()() {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

std::string letters(Sequence seq, size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>('A' + seq() % 26);
    return s;
}

// An in-memory file that keeps a copy of its content at every flush, and can
// be told to fail its n-th seek, write or flush (counted from 1).
class MemoryFile : public File {
public:
    explicit MemoryFile(size_t length) : content_(length, 'x') {}

    int64_t size() override { return static_cast<int64_t>(content_.size()); }
    bool seek(int64_t offset) override {
        if (++seeks == failSeek) return false;
        pos_ = static_cast<size_t>(offset);
        return true;
    }
    bool write(const void* data, size_t n) override {
        if (++writes == failWrite) return false;
        largestWrite = std::max(largestWrite, n);
        if (pos_ + n > content_.size()) content_.resize(pos_ + n);
        std::memcpy(&content_[pos_], data, n);
        pos_ += n;
        return true;
    }
    bool flush() override {
        if (++flushes == failFlush) return false;
        passes.push_back(content_);
        return true;
    }

    int seeks = 0, writes = 0, flushes = 0;
    int failSeek = 0, failWrite = 0, failFlush = 0;
    size_t largestWrite = 0;
    std::vector<std::string> passes;

private:
    std::string content_;
    size_t pos_ = 0;
};

TEST(ErasePasses, EachPassCoversTheFileWithItsBytesAndIsFlushed) {
    struct Case {
        size_t length, chunk;
    } cases[] = {{1, erase::kMaxChunk}, {20, 7}, {20, 20}, {20, 1}, {4099, 4096}, {3, 0}};
    for (const auto& c : cases) {
        MemoryFile file(c.length);
        Sequence seq{99};
        ASSERT_TRUE(erase::overwrite(file, static_cast<int64_t>(c.length), c.chunk, seq));
        ASSERT_EQ(file.passes.size(), 3u) << c.length << "/" << c.chunk;
        EXPECT_EQ(file.passes[0], std::string(c.length, '\0'));
        EXPECT_EQ(file.passes[1], std::string(c.length, '\xFF'));
        // The letters are those of one whole-file buffer filled byte by byte,
        // however the writes are cut.
        EXPECT_EQ(file.passes[2], letters(Sequence{99}, c.length)) << c.length << "/" << c.chunk;
        EXPECT_LE(file.largestWrite, c.chunk == 0 ? erase::kMaxChunk : c.chunk);
    }
}

TEST(ErasePasses, AFailedSeekWriteOrFlushStopsAtOnce) {
    // Each pass seeks once; with chunk 4 and length 10 each pass writes 3 times.
    struct Case {
        const char* name;
        int seek, write, flush;
        size_t passesDone;
    } cases[] = {
        {"first seek", 1, 0, 0, 0},      {"seek of pass 3", 3, 0, 0, 2},
        {"first write", 0, 1, 0, 0},     {"last write of pass 2", 0, 6, 0, 1},
        {"flush of pass 1", 0, 0, 1, 0}, {"flush of pass 3", 0, 0, 3, 2},
    };
    for (const auto& c : cases) {
        MemoryFile file(10);
        file.failSeek = c.seek;
        file.failWrite = c.write;
        file.failFlush = c.flush;
        EXPECT_FALSE(erase::overwrite(file, 10, 4, Sequence{1})) << c.name;
        EXPECT_EQ(file.passes.size(), c.passesDone) << c.name;
    }
}

// Counts what is written per pass, without keeping it, for lengths that do
// not fit in memory; shared so that it outlives the file object.
struct Tally {
    int64_t length = 0;
    std::vector<int64_t> written{0};
    int failWriteOfPass = 0;  // 1..3, fail the first write of that pass
    bool wrongByte = false;
    bool deleted = false;
};

class TallyFile : public File {
public:
    explicit TallyFile(std::shared_ptr<Tally> t) : t_(std::move(t)) {}
    int64_t size() override { return t_->length; }
    bool seek(int64_t offset) override { return offset == 0; }
    bool write(const void* data, size_t n) override {
        const int pass = static_cast<int>(t_->written.size());
        if (pass == t_->failWriteOfPass) return false;
        auto b = static_cast<const uint8_t*>(data);
        const uint8_t expect = pass == 1 ? 0x00 : 0xFF;
        if (pass <= 2 && (b[0] != expect || b[n - 1] != expect)) t_->wrongByte = true;
        t_->written.back() += static_cast<int64_t>(n);
        return true;
    }
    bool flush() override {
        t_->written.push_back(0);
        return true;
    }

private:
    std::shared_ptr<Tally> t_;
};

TEST(ErasePasses, LengthsPastTwoGibibytesAreWrittenInFull) {
    auto t = std::make_shared<Tally>();
    t->length = (int64_t{1} << 31) + 3;
    t->failWriteOfPass = 3;  // the letters pass would take too long here
    TallyFile file(t);
    EXPECT_FALSE(erase::overwrite(file, t->length, erase::kMaxChunk, Sequence{5}));
    ASSERT_GE(t->written.size(), 3u);
    EXPECT_EQ(t->written[0], t->length);
    EXPECT_EQ(t->written[1], t->length);
    EXPECT_FALSE(t->wrongByte);
}

// The test platform with an eye on secure erase: it takes the real file's
// content at every flush, and can fail a flush, fail the deletion, or hand
// out a stand-in file of any length.
class ErasePlatform : public TestPlatform {
public:
    std::vector<std::string> passes;  // the file's content after each flush
    int failFlush = 0;                // fail the n-th flush
    bool failDelete = false;
    std::shared_ptr<Tally> tally;  // when set, openExclusive hands out a TallyFile

    std::unique_ptr<File> openExclusive(const char* path) override {
        if (tally) return std::make_unique<TallyFile>(tally);
        std::string before;
        readFile(path, before);
        auto real = NativePlatform::openExclusive(path);
        if (!real) return nullptr;
        return std::make_unique<Spy>(std::move(real), path, std::move(before), *this);
    }
    bool deleteFile(const char* path) override {
        if (tally) tally->deleted = true;
        return !failDelete && NativePlatform::deleteFile(path);
    }

private:
    class Spy : public File {
    public:
        Spy(std::unique_ptr<File> f, std::string path, std::string content, ErasePlatform& p)
            : f_(std::move(f)), path_(std::move(path)), content_(std::move(content)), p_(p) {}
        int64_t size() override { return f_->size(); }
        bool seek(int64_t o) override {
            if (!f_->seek(o)) return false;
            pos_ = static_cast<size_t>(o);
            return true;
        }
        bool write(const void* d, size_t n) override {
            if (!f_->write(d, n)) return false;
            if (pos_ + n > content_.size()) content_.resize(pos_ + n);
            std::memcpy(&content_[pos_], d, n);
            pos_ += n;
            return true;
        }
        bool flush() override {
            if (static_cast<int>(p_.passes.size()) + 1 == p_.failFlush) return false;
            if (!f_->flush()) return false;
#if defined(_WIN32)
            // The file is open without sharing, so nothing else can read it
            // now: take what was written through the real file. Its content
            // on disk after the last pass is checked once it is closed.
            p_.passes.push_back(content_);
#else
            std::string bytes;
            p_.readFile(path_.c_str(), bytes);
            p_.passes.push_back(bytes);
#endif
            return true;
        }

    private:
        std::unique_ptr<File> f_;
        std::string path_;
        std::string content_;  // the file as written through f_
        size_t pos_ = 0;
        ErasePlatform& p_;
    };
};

class SecureEraseTest : public ::testing::Test {
protected:
    int32_t erase(const std::string& rel) {
        return module.security.SecureErase(dir.at(rel).c_str());
    }
    std::vector<std::string> debug() {
        std::vector<std::string> lines;
        lines.swap(platform.debugLines);
        return lines;
    }

    TempDir dir{"trellis-erase"};
    ErasePlatform platform;
    Module module{platform};
};

TEST_F(SecureEraseTest, OverwritesThreeTimesOnDiskThenDeletes) {
    for (size_t length : {size_t{1}, size_t{5000}}) {
        dir.write("secret.dat", std::string(length, 'S'));
        platform.passes.clear();

        EXPECT_EQ(erase("secret.dat"), 1) << length;
        ASSERT_EQ(platform.passes.size(), 3u);
        EXPECT_EQ(platform.passes[0], std::string(length, '\0'));
        EXPECT_EQ(platform.passes[1], std::string(length, '\xFF'));
        ASSERT_EQ(platform.passes[2].size(), length);
        EXPECT_EQ(platform.passes[2].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                  std::string::npos);
        EXPECT_FALSE(dir.exists("secret.dat"));
        EXPECT_EQ(debug(), std::vector<std::string>{texts::kEraseDone});
    }
}

TEST_F(SecureEraseTest, LettersDifferFromBlockToBlockAndFromCallToCall) {
    // Three blocks of the letters pass, the last one short.
    const size_t length = 2 * erase::kMaxChunk + 4099;
    std::vector<std::string> letterPasses;
    for (int call = 0; call < 2; ++call) {
        dir.write("big.dat", std::string(length, 'S'));
        platform.passes.clear();
        ASSERT_EQ(erase("big.dat"), 1);
        ASSERT_EQ(platform.passes.size(), 3u);
        letterPasses.push_back(platform.passes[2]);
    }
    for (const std::string& pass : letterPasses) {
        ASSERT_EQ(pass.size(), length);
        EXPECT_EQ(pass.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
        EXPECT_NE(pass.substr(0, erase::kMaxChunk),
                  pass.substr(erase::kMaxChunk, erase::kMaxChunk));
        EXPECT_NE(pass.substr(0, 4099), pass.substr(2 * erase::kMaxChunk));
    }
    EXPECT_NE(letterPasses[0], letterPasses[1]) << "each call starts from a seed of its own";
}

TEST(EraseLetters, EveryLetterComesAboutEquallyOftenAndTheSeedDecides) {
    const size_t n = size_t{1} << 22;
    std::vector<uint8_t> a(n), b(n), c(n);
    erase::Letters(7).fill(a.data(), n);
    erase::Letters(7).fill(b.data(), n);
    erase::Letters(8).fill(c.data(), n);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    size_t counts[256] = {};
    for (uint8_t x : a) ++counts[x];
    for (int letter = 0; letter < 256; ++letter) {
        if (letter < 'A' || letter > 'Z') {
            EXPECT_EQ(counts[letter], 0u) << letter;
            continue;
        }
        // Each letter takes 9 or 10 of the 256 byte values: 3.5% or 3.9%.
        const double share = static_cast<double>(counts[letter]) / static_cast<double>(n);
        EXPECT_GT(share, 0.033) << static_cast<char>(letter);
        EXPECT_LT(share, 0.041) << static_cast<char>(letter);
    }
    // Lengths that are no multiple of eight are filled to the last byte.
    std::vector<uint8_t> odd(13, 0);
    erase::Letters(9).fill(odd.data(), odd.size());
    for (uint8_t x : odd) EXPECT_TRUE(x >= 'A' && x <= 'Z');
    EXPECT_NE(erase::Letters::freshSeed(), erase::Letters::freshSeed());
}

TEST_F(SecureEraseTest, WindowsStylePathIsAccepted) {
    dir.write("Docs/Report.txt", "confidential");
    std::string path = dir.path() + "\\docs\\REPORT.TXT";
    EXPECT_EQ(module.security.SecureErase(path.c_str()), 1);
    EXPECT_FALSE(dir.exists("Docs/Report.txt"));
}

TEST_F(SecureEraseTest, EmptyFileIsKept) {
    dir.write("empty.dat", "");
    EXPECT_EQ(erase("empty.dat"), 0);
    EXPECT_TRUE(dir.exists("empty.dat"));
    EXPECT_TRUE(platform.passes.empty());
    EXPECT_EQ(debug(), std::vector<std::string>{texts::kEraseEmptyFile});
}

TEST_F(SecureEraseTest, WhatCannotBeOpenedIsLeftAloneWithTheReasonAfterTheMessage) {
    dir.makeDir("folder");
    dir.write("held.dat", "held");
    // A read-only file cannot be overwritten, so it is not erased either
    // (even for a privileged user).
    dir.write("readonly.dat", "kept");
    struct Case {
        std::string rel;
        std::string reason;  // the line after the message: the failed call and its code
    };
#if defined(_WIN32)
    std::vector<Case> refused = {
        {"missing.dat", "GetFileAttributesA failed: error 2"},
        {"folder", "openExclusive failed: not a regular file"},
        {"held.dat", "CreateFileA failed: error 32"},  // ERROR_SHARING_VIOLATION
        {"readonly.dat", "openExclusive failed: read-only file"},
    };
    ASSERT_TRUE(::SetFileAttributesA(dir.at("readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    // Another opener that shares nothing stands for a file open elsewhere.
    HANDLE held = ::CreateFileA(dir.at("held.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
    std::vector<Case> refused = {
        {"missing.dat",
         "stat failed: errno " + std::to_string(ENOENT) + " (" + std::strerror(ENOENT) + ")"},
        {"folder", "openExclusive failed: not a regular file"},
        {"held.dat", "flock failed: errno " + std::to_string(EWOULDBLOCK) + " (" +
                         std::strerror(EWOULDBLOCK) + ")"},
        {"readonly.dat", "openExclusive failed: read-only file"},
        {"pipe", "openExclusive failed: not a regular file"},
    };
    ASSERT_EQ(::chmod(dir.at("readonly.dat").c_str(), 0444), 0);
    // A FIFO is no regular file (Windows has no such thing in a folder).
    ASSERT_EQ(::mkfifo(dir.at("pipe").c_str(), 0600), 0);
    // Another holder of an exclusive lock stands for a file open elsewhere.
    int fd = ::open(dir.at("held.dat").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
#endif

    for (const auto& c : refused) {
        EXPECT_EQ(erase(c.rel), 0) << c.rel;
        EXPECT_EQ(debug(), (std::vector<std::string>{texts::kEraseOpenFailed, c.reason})) << c.rel;
    }
    // Without a path nothing was asked of the system: no reason, not even
    // the one of the failure before.
    EXPECT_EQ(module.security.SecureErase(nullptr), 0);
    EXPECT_EQ(debug(), std::vector<std::string>{texts::kEraseOpenFailed});
#if defined(_WIN32)
    ::CloseHandle(held);
    // The folder's removal deletes no read-only file.
    ::SetFileAttributesA(dir.at("readonly.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    ::close(fd);
    EXPECT_TRUE(dir.exists("pipe"));
#endif
    EXPECT_EQ(dir.read("readonly.dat"), "kept");
    EXPECT_EQ(dir.read("held.dat"), "held");
    EXPECT_TRUE(dir.exists("folder"));
    EXPECT_TRUE(platform.passes.empty());
}

TEST_F(SecureEraseTest, FailedPassGivesZeroAndKeepsTheFile) {
    dir.write("part.dat", "0123456789");
    platform.failFlush = 2;  // the ones pass does not reach the disk
    EXPECT_EQ(erase("part.dat"), 0);
    EXPECT_TRUE(dir.exists("part.dat"));
    EXPECT_EQ(platform.passes.size(), 1u) << "stopped after the failed pass";
    EXPECT_EQ(debug(), std::vector<std::string>{texts::kEraseOverwriteFailed});
}

TEST_F(SecureEraseTest, FailedDeletionGivesZeroWithTheContentDestroyed) {
    dir.write("stuck.dat", "0123456789");
    platform.failDelete = true;
    EXPECT_EQ(erase("stuck.dat"), 0);
    const std::string left = dir.read("stuck.dat");
    ASSERT_EQ(left.size(), 10u);
    for (char c : left) EXPECT_TRUE(c >= 'A' && c <= 'Z') << left;
    EXPECT_EQ(debug(), std::vector<std::string>{texts::kEraseDeleteFailed});
}

TEST_F(SecureEraseTest, LengthPastTwoGibibytesIsNotTakenForEmpty) {
    platform.tally = std::make_shared<Tally>();
    platform.tally->length = (int64_t{1} << 31) + 1;
    platform.tally->failWriteOfPass = 1;
    EXPECT_EQ(erase("huge.dat"), 0);
    EXPECT_FALSE(platform.tally->deleted);
    EXPECT_EQ(debug(), std::vector<std::string>{texts::kEraseOverwriteFailed});
}

}  // namespace
}  // namespace trellis::test
