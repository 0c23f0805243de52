// Secure erase of a 256 MiB file against `shred -n 3` of a copy of the same
// file in the same folder, and the SEED token with the built-in key against
// OpenSSL's SEED with a hexadecimal text of its block.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/seed.h>
#include <trellis/trellis.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "table.h"

// The process environment, passed unchanged to the shred child.
extern char** environ;

namespace trellis::bench {
namespace {

// ---- secure erase

constexpr size_t kEraseSize = size_t{256} << 20;
// The buffer size for filling and copying. 256 MiB is exactly 64 of these chunks, so every write
// in makeOriginal is a full chunk.
constexpr size_t kCopyChunk = size_t{4} << 20;
// The iteration count is fixed rather than grown by the library, because each iteration copies and
// erases 256 MiB.
constexpr int kEraseIterations = 3;

// The folder for the files: the build folder (a real disk, not a RAM-backed
// /tmp), or TRELLIS_BENCH_DIR when set.
std::string workDir() {
    const char* dir = std::getenv("TRELLIS_BENCH_DIR");
    return dir != nullptr && *dir != '\0' ? dir : TRELLIS_BENCH_DEFAULT_DIR;
}

// Loops over partial writes; a write that returns zero or an error ends the loop with false.
bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Writes `size` bytes of pseudo-random content to path and flushes it.
bool makeOriginal(const std::string& path, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<uint8_t> buf(kCopyChunk);
    // A fixed start state, so every run writes the same bytes. Each inner step shifts and xors the
    // 64-bit state and stores its 8 bytes.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    bool ok = true;
    for (size_t done = 0; ok && done < size; done += buf.size()) {
        for (size_t i = 0; i + 8 <= buf.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&buf[i], &x, 8);
        }
        // The min only matters when size is not a multiple of the chunk; the last write is then
        // cut short.
        ok = writeAll(fd, buf.data(), std::min(buf.size(), size - done));
    }
    // Flushed so that writing the original does not overlap the timed runs. close is still
    // attempted after a failure.
    ok = ok && ::fsync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

// Copies from to to and flushes the copy, so that no write of the copy is
// still pending when the timed part starts.
bool copyFile(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::vector<uint8_t> buf(kCopyChunk);
    bool ok = true;
    for (;;) {
        ssize_t r = ::read(in, buf.data(), buf.size());
        // A read of zero ends the copy as end of file; a negative read also ends it but marks the
        // copy failed.
        if (r < 0) ok = false;
        if (r <= 0) break;
        if (!writeAll(out, buf.data(), static_cast<size_t>(r))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    return (::close(out) == 0) && ok;
}

// Shared by both erase benchmarks: the original is made on first use and then reused, while the
// copy is remade before each iteration. If making the original fails, ready stays false and the
// next get tries again. As a function-local static, its destructor removes both files at program
// exit.
struct EraseFiles {
    std::string original = workDir() + "/erase-original.dat";
    std::string copy = workDir() + "/erase-copy.dat";
    bool ready = false;

    static EraseFiles& get() {
        static EraseFiles f;
        if (!f.ready) f.ready = makeOriginal(f.original, kEraseSize);
        return f;
    }
    ~EraseFiles() {
        ::unlink(original.c_str());
        ::unlink(copy.c_str());
    }
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void secureErase(benchmark::State& state) {
    EraseFiles& files = EraseFiles::get();
    if (!files.ready) return state.SkipWithError("cannot write the test file");
    for (auto _ : state) {
        if (!copyFile(files.original, files.copy))
            return state.SkipWithError("cannot copy the test file");
        // The copy is made before t0, so only the SecureErase call is timed; UseManualTime makes
        // this the iteration's time.
        auto t0 = std::chrono::steady_clock::now();
        int32_t r = SecureErase(files.copy.c_str());
        auto t1 = std::chrono::steady_clock::now();
        if (r != 1) return state.SkipWithError("SecureErase failed");
        state.SetIterationTime(seconds(t0, t1));
    }
    // For example, 3 iterations × 268,435,456 bytes = 805,306,368 bytes, from which the console
    // reports a rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kEraseSize));
}

void shred(benchmark::State& state) {
    EraseFiles& files = EraseFiles::get();
    if (!files.ready) return state.SkipWithError("cannot write the test file");
    for (auto _ : state) {
        if (!copyFile(files.original, files.copy))
            return state.SkipWithError("cannot copy the test file");
        std::string path = files.copy;
        char arg0[] = "shred", arg1[] = "-n", arg2[] = "3";
        char* argv[] = {arg0, arg1, arg2, path.data(), nullptr};
        // Timed from before the spawn, so the figure includes starting and reaping the shred
        // process.
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid;
        int status = 0;
        if (::posix_spawnp(&pid, "shred", nullptr, nullptr, argv, environ) != 0)
            return state.SkipWithError("cannot run shred");
        ::waitpid(pid, &status, 0);
        auto t1 = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return state.SkipWithError("shred failed");
        state.SetIterationTime(seconds(t0, t1));
        ::unlink(files.copy.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kEraseSize));
}

// ---- SEED tokens

constexpr char kPlain[] = "TRELLIS-0123";
constexpr char kBuiltInKey[] =
    "H7PKD3WY9GJ6EF0S";  // the key of a session not on the production server

// Writes exactly 2n characters with no terminator. Callers pass zeroed 33-byte buffers, so a
// 16-byte block's 32 digits stay terminated.
void hex(const uint8_t* bytes, size_t n, char* out) {
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
}

void opensslToken(const char* plain, char out[32]) {
    SEED_KEY_SCHEDULE ks;
    // The key schedule is rebuilt on every call, so the baseline's figure includes key setup as
    // well as one block.
    SEED_set_key(reinterpret_cast<const unsigned char*>(kBuiltInKey), &ks);
    unsigned char block[SEED_BLOCK_SIZE];
    // The text is padded with spaces to one 16-byte block, and plain must fit within it: kPlain's
    // 12 characters leave 4 spaces.
    std::memset(block, ' ', sizeof block);
    std::memcpy(block, plain, std::strlen(plain));
    SEED_encrypt(block, block, &ks);
    hex(block, sizeof block, out);
}

void encryptSeed(benchmark::State& state) {
    char expected[33] = {}, out[33] = {};
    opensslToken(kPlain, expected);
    // Checked once before timing: unless the export returns 32 and the same digits as OpenSSL, the
    // benchmark is skipped and its row prints as "not run".
    if (Encrypt_KisaSeed(kPlain, out) != 32 || std::memcmp(out, expected, 32) != 0)
        return state.SkipWithError("the token differs from OpenSSL's");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Encrypt_KisaSeed(kPlain, out));
        benchmark::ClobberMemory();
    }
}

void encryptOpenssl(benchmark::State& state) {
    char out[33] = {};
    for (auto _ : state) {
        opensslToken(kPlain, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// The same call with a run path whose settings file has no key of its own:
// the built-in key is used after the file has been read.
void encryptSeedAfterSettingsRead(benchmark::State& state) {
    // mkdir results are ignored, so a folder left by an earlier run is reused. If the file cannot
    // be opened, the loop still runs against whatever the folder holds.
    const std::string run = workDir() + "/seed-run";
    ::mkdir(run.c_str(), 0700);
    ::mkdir((run + "/system").c_str(), 0700);
    FILE* f = std::fopen((run + "/system/appdata.ini").c_str(), "w");
    if (f != nullptr) {
        std::fputs("[CHECK_KEYWORD]\r\nORDER=all\r\n", f);
        std::fclose(f);
    }
    SetRunPath(run.c_str());
    char out[33] = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Encrypt_KisaSeed(kPlain, out));
        benchmark::ClobberMemory();
    }
    SetRunPath("");
}

}  // namespace

void registerSecureErase() {
    for (auto* b : {benchmark::RegisterBenchmark("erase/SecureErase_256MiB", secureErase),
                    benchmark::RegisterBenchmark("erase/shred_n3_256MiB", shred)})
        b->UseManualTime()->Iterations(kEraseIterations)->Unit(benchmark::kMillisecond);
    Row row;
    row.what = "SecureErase of a 256 MiB file vs shred -n 3";
    row.subject = "erase/SecureErase_256MiB";
    row.baseline = "erase/shred_n3_256MiB";
    row.goal = 1.0;
    // Wall clock, because both sides wait on the disk and shred also waits on a child process.
    // Goal 1.0 means SecureErase may take no longer than shred.
    row.clock = Clock::Real;
    // Figures are shown per file, so 850 ms appears as "850.00 ms/file".
    row.unit = "file";
    addRow(row);
}

void registerSeed() {
    // Three repetitions of at least 0.2 s each; only aggregates are reported, and the table takes
    // their median.
    for (auto* b : {benchmark::RegisterBenchmark("seed/Encrypt_KisaSeed", encryptSeed),
                    benchmark::RegisterBenchmark("seed/openssl_SEED_hex", encryptOpenssl),
                    benchmark::RegisterBenchmark("seed/Encrypt_KisaSeed_settings_read",
                                                 encryptSeedAfterSettingsRead)})
        b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.2);
    Row row;
    row.what = "Encrypt_KisaSeed, built-in key (no run path) vs OpenSSL";
    row.subject = "seed/Encrypt_KisaSeed";
    row.baseline = "seed/openssl_SEED_hex";
    row.goal = 1.2;
    addRow(row);
    // addRow took a copy, so the same Row is reused: the baseline stays OpenSSL, and only the
    // text, subject and goal change.
    row.what = "Encrypt_KisaSeed, built-in key after reading appdata.ini";
    row.subject = "seed/Encrypt_KisaSeed_settings_read";
    row.goal = 0;
    addRow(row);
}

}  // namespace trellis::bench
