// INI files: reads of a quiet account list file with the parsed-file cache
// against the same reads without it and against the read path the library
// had before (the whole file read and scanned line by line on every call);
// the start-up rebuild of 50 accounts with and without the cache; the use
// history of 50 accounts saved in one replacement against key by key; one
// flushed write against the same replacement unflushed.
//
// The benchmarks register themselves when the program starts, so that the
// benchmark program needs no list of areas.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/cp949.h"
#include "module.h"
#include "platform/ini_file.h"
#include "platform/native_platform.h"
#include "table.h"

namespace trellis::bench {
namespace {

constexpr int kAccounts = 50;

// A scratch client installation on disk beside the build, removed at exit.
struct Scratch {
    std::filesystem::path root;
    Scratch() {
        root = std::filesystem::path(TRELLIS_BENCH_DEFAULT_DIR) / ("ini-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "user");
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string at(const std::string& rel) const { return (root / rel).string(); }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

std::string number(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "0011%07d", 1000 + 37 * i);
    return b;
}

std::string key(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", i);
    return b;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The account list file of a customer with 50 accounts: use history, fixed
// order and a few accounts set aside, written an hour ago.
const std::string& listFile() {
    static const std::string path = [] {
        std::string text = "[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\nAccountNotation=1\r\nExceptCloudThisPC=0\r\n";
        text += "[ACCOUNT_LIST]\r\n";
        for (int i = 0; i < kAccounts; ++i) text += key(i) + "=" + number(kAccounts - 1 - i) + "\r\n";
        text += "[ACCOUNT_FIXED_LIST]\r\n";
        for (int i = 0; i < kAccounts; ++i) text += key(i) + "=" + number(i) + "\r\n";
        text += "[UNUSED_ACCOUNT_LIST]\r\nCOUNT=3\r\n00=" + number(3) + "\r\n01=" + number(17) + "\r\n02=" +
                number(41) + "\r\n";
        const std::string p = scratch().at("user/AccountList.ini");
        writeFile(p, text);
        std::filesystem::last_write_time(
            p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return p;
    }();
    return path;
}

// ---- reads -----------------------------------------------------------------

// The read path before the cache: the whole file read on every call and
// scanned line by line, each line copied out and parsed, up to the key.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::optional<std::string> scanLookup(const std::string& text, const char* section, const char* key) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + ((end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    auto same = [](const std::string& a, const char* b) {
        const std::string tb = trim(b);
        return cp949::equalsIgnoreCase(a.data(), a.size(), tb.data(), tb.size());
    };
    bool inSection = false;
    for (const auto& raw : lines) {
        const std::string t = trim(raw);
        if (t.empty()) continue;
        if (t[0] == '[' && t.rfind(']') != std::string::npos) {
            if (inSection) return std::nullopt;
            inSection = same(trim(t.substr(1, t.rfind(']') - 1)), section);
            continue;
        }
        const size_t eq = t.find('=');
        if (inSection && same(trim(t.substr(0, eq)), key)) {
            if (eq == std::string::npos) return std::nullopt;
            return ini::unquote(trim(t.substr(eq + 1)));
        }
    }
    return std::nullopt;
}

void readWith(benchmark::State& state, size_t cacheFiles) {
    NativePlatform platform;
    platform.setIniCacheFiles(cacheFiles);
    const std::string& path = listFile();
    char out[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform.iniGetString("ACCOUNT_LIST", "40", "", out, sizeof out, path.c_str()));
        benchmark::ClobberMemory();
    }
}

void readCached(benchmark::State& state) { readWith(state, 16); }
void readUncached(benchmark::State& state) { readWith(state, 0); }

void readBefore(benchmark::State& state) {
    NativePlatform platform;
    const std::string& path = listFile();
    char out[32];
    for (auto _ : state) {
        std::string text;
        std::optional<std::string> v;
        if (platform.readFile(path.c_str(), text)) v = scanLookup(text, "ACCOUNT_LIST", "40");
        const std::string s = v ? *v : "";
        const size_t n = std::min(s.size(), sizeof out - 1);
        std::memcpy(out, s.data(), n);
        out[n] = '\0';
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// ---- the start-up rebuild ------------------------------------------------------

// A module with 50 accounts over the scratch installation and its list file.
struct Client {
    NativePlatform platform;
    Module module{platform};
    explicit Client(size_t cacheFiles) {
        platform.setIniCacheFiles(cacheFiles);
        std::strncpy(module.session.runPathBuffer(), scratch().root.c_str(), Session::kPathSize - 1);
        module.accounts.SetAccountListInfoPath(listFile().c_str());
        for (int i = 0; i < kAccounts; ++i)
            module.accounts.AddAccountWithName(number(i).c_str(), "pw1234", ("HOLDER " + std::to_string(i)).c_str());
    }
};

void listingWith(benchmark::State& state, size_t cacheFiles) {
    Client client(cacheFiles);
    for (auto _ : state) client.module.accounts.ListingUserAccounts();
}

void listingCached(benchmark::State& state) { listingWith(state, 16); }
void listingUncached(benchmark::State& state) { listingWith(state, 0); }

// ---- writes --------------------------------------------------------------------

// Before each save the user settings file holds another use history, so that
// every save really replaces the file.
void unsave(const std::string& settings, int iteration) {
    writeFile(settings, "[CONFIGINFO]\r\nIsFixedOrder=0\r\n[ACCOUNT_LIST]\r\n00=" + number(iteration % kAccounts) +
                            "\r\nCOUNT=1\r\n[LINKDATA]\r\nTRACE=0\r\n");
}

void saveTogether(benchmark::State& state) {
    Client client(16);
    const std::string settings = scratch().at("user/EnvSet.ini");
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unsave(settings, ++iteration);
        state.ResumeTiming();
        client.module.accounts.SaveCurrentAccountsList();
    }
}

// What SaveCurrentAccountsList did before: the section removed, then one
// write per key and one for the count, each its own replacement of the file.
void saveKeyByKey(benchmark::State& state) {
    Client client(16);
    Platform& p = client.platform;
    const std::string settings = scratch().at("user/EnvSet.ini");
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unsave(settings, ++iteration);
        state.ResumeTiming();
        if (p.iniGetInt("ACCOUNTINFO", "ExceptSaveAccountHistory", 0, settings.c_str()) == 1) continue;
        p.iniWriteString("ACCOUNT_LIST", nullptr, nullptr, settings.c_str());
        const auto& h = client.module.accounts.historyList().records;
        for (size_t i = 0; i < h.size(); ++i)
            p.iniWriteString("ACCOUNT_LIST", key(static_cast<int>(i)).c_str(), h[i]->accountNo, settings.c_str());
        p.iniWriteString("ACCOUNT_LIST", "COUNT", std::to_string(h.size()).c_str(), settings.c_str());
    }
}

// One key written: flushed to the device with its folder, as every write is
// now, against the replacement writes made before, without the flushes.
void writeFlushed(benchmark::State& state) {
    NativePlatform platform;
    const std::string path = scratch().at("user/Flushed.ini");
    writeFile(path, "[LINKDATA]\r\nTRACE=0\r\n[ITEMCODE]\r\nLIKESEARCH=0\r\n");
    int iteration = 0;
    for (auto _ : state)
        platform.iniWriteString("ITEMCODE", "LIKESEARCH", (++iteration & 1) ? "1" : "0", path.c_str());
}

void writeUnflushed(benchmark::State& state) {
    const std::string path = scratch().at("user/Unflushed.ini");
    writeFile(path, "[LINKDATA]\r\nTRACE=0\r\n[ITEMCODE]\r\nLIKESEARCH=0\r\n");
    int iteration = 0;
    for (auto _ : state) {
        // Lock, read, edit, new file beside the old one, rename: no flush.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ::flock(fd, LOCK_EX);
        std::string text(4096, '\0');
        text.resize(static_cast<size_t>(std::max<ssize_t>(0, ::read(fd, &text[0], text.size()))));
        const std::string updated =
            ini::update(text, !text.empty(), "ITEMCODE", "LIKESEARCH", (++iteration & 1) ? "1" : "0");
        std::string tmp = path + ".XXXXXX";
        const int tfd = ::mkstemp(&tmp[0]);
        ::fchmod(tfd, 0644);
        benchmark::DoNotOptimize(::write(tfd, updated.data(), updated.size()));
        ::close(tfd);
        ::rename(tmp.c_str(), path.c_str());
        ::close(fd);
    }
}

void registerIni() {
    auto fast = [](benchmark::internal::Benchmark* b) { b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.2); };
    auto disk = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.5)->UseRealTime();
    };
    fast(benchmark::RegisterBenchmark("ini/read_cached", readCached));
    fast(benchmark::RegisterBenchmark("ini/read_uncached", readUncached));
    fast(benchmark::RegisterBenchmark("ini/read_before", readBefore));
    fast(benchmark::RegisterBenchmark("ini/listing_cached", listingCached));
    fast(benchmark::RegisterBenchmark("ini/listing_uncached", listingUncached));
    disk(benchmark::RegisterBenchmark("ini/save_history_together", saveTogether));
    disk(benchmark::RegisterBenchmark("ini/save_history_key_by_key", saveKeyByKey));
    disk(benchmark::RegisterBenchmark("ini/write_flushed", writeFlushed));
    disk(benchmark::RegisterBenchmark("ini/write_unflushed", writeUnflushed));

    addRow({"INI read, quiet 50-account list: cached vs cache off", "ini/read_cached", "ini/read_uncached", 0.5,
            Clock::Real});
    addRow({"INI read, quiet 50-account list: cached vs read+scan before", "ini/read_cached", "ini/read_before",
            0.5, Clock::Real});
    addRow({"INI read, file just written (no cache) vs read+scan before", "ini/read_uncached", "ini/read_before",
            1.5, Clock::Real});
    addRow({"ListingUserAccounts, 50 accounts: cached vs cache off", "ini/listing_cached", "ini/listing_uncached",
            0.5, Clock::Real});
    addRow({"SaveCurrentAccountsList, 50 accounts: one replacement vs per key", "ini/save_history_together",
            "ini/save_history_key_by_key", 0.1, Clock::Real});
    addRow({"one INI write, flushed with its folder vs unflushed", "ini/write_flushed", "ini/write_unflushed", 0,
            Clock::Real});
}

// Registered when the program starts.
const bool registered = (registerIni(), true);

}  // namespace
}  // namespace trellis::bench
