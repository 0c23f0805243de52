// INI files: a look-up in an unchanged 60-key file, and in one changed before
// every look-up, against a bare stat of the file; reads of a quiet account
// list file with the parsed-file cache against the same reads without it and
// against the read path the library had before (the whole file read and
// scanned line by line on every call); the intake of 50 accounts against
// account, product and branch files of 100 to 10,000 entries, beside reading
// those files once; the start-up rebuild of 50 accounts with and without the
// cache; SEED encryption with the key settings file present against
// OpenSSL's SEED; the use history of 50 accounts saved in one replacement
// against key by key; one flushed write against the same replacement
// unflushed.
//
// The benchmarks register themselves when the program starts, so that the
// benchmark program needs no list of areas.
#define OPENSSL_SUPPRESS_DEPRECATED  // SEED_* are the baseline
#include <openssl/seed.h>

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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/cp949.h"
#include "module.h"
#include "platform/ini_file.h"
#include "platform/native_platform.h"
#include "support/login_record.h"
#include "table.h"

namespace trellis::bench {
namespace {

constexpr int kAccounts = 50;

// A scratch client installation on disk beside the build, removed at exit.
struct Scratch {
    std::filesystem::path root;
    Scratch() {
        root = std::filesystem::path(TRELLIS_BENCH_DEFAULT_DIR) /
               ("ini-bench-" + std::to_string(::getpid()));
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
        std::string text =
            "[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\nAccountNotation=1\r\nExceptCloudThisPC=0\r\n";
        text += "[ACCOUNT_LIST]\r\n";
        for (int i = 0; i < kAccounts; ++i)
            text += key(i) + "=" + number(kAccounts - 1 - i) + "\r\n";
        text += "[ACCOUNT_FIXED_LIST]\r\n";
        for (int i = 0; i < kAccounts; ++i) text += key(i) + "=" + number(i) + "\r\n";
        text += "[UNUSED_ACCOUNT_LIST]\r\nCOUNT=3\r\n00=" + number(3) + "\r\n01=" + number(17) +
                "\r\n02=" + number(41) + "\r\n";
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
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
    };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::optional<std::string> scanLookup(const std::string& text, const char* section,
                                      const char* key) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + ((end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
                        text[end + 1] == '\n')
                           ? 2
                           : 1);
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
        benchmark::DoNotOptimize(
            platform.iniGetString("ACCOUNT_LIST", "40", "", out, sizeof out, path.c_str()));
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
        module.session.SetRunPath(scratch().root.c_str());
        module.accounts.SetAccountListInfoPath(listFile().c_str());
        for (int i = 0; i < kAccounts; ++i)
            module.accounts.AddAccountWithName(number(i).c_str(), "pw1234",
                                               ("HOLDER " + std::to_string(i)).c_str());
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
    writeFile(settings, "[CONFIGINFO]\r\nIsFixedOrder=0\r\n[ACCOUNT_LIST]\r\n00=" +
                            number(iteration % kAccounts) +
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
        if (p.iniGetInt("ACCOUNTINFO", "ExceptSaveAccountHistory", 0, settings.c_str()) == 1)
            continue;
        p.iniWriteString("ACCOUNT_LIST", nullptr, nullptr, settings.c_str());
        const auto& h = client.module.accounts.historyList().records;
        for (size_t i = 0; i < h.size(); ++i)
            p.iniWriteString("ACCOUNT_LIST", key(static_cast<int>(i)).c_str(), h[i]->accountNo,
                             settings.c_str());
        p.iniWriteString("ACCOUNT_LIST", "COUNT", std::to_string(h.size()).c_str(),
                         settings.c_str());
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
        platform.iniWriteString("ITEMCODE", "LIKESEARCH", (++iteration & 1) ? "1" : "0",
                                path.c_str());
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
        const std::string updated = ini::update(text, !text.empty(), "ITEMCODE", "LIKESEARCH",
                                                (++iteration & 1) ? "1" : "0");
        std::string tmp = path + ".XXXXXX";
        const int tfd = ::mkstemp(&tmp[0]);
        ::fchmod(tfd, 0644);
        benchmark::DoNotOptimize(::write(tfd, updated.data(), updated.size()));
        ::close(tfd);
        ::rename(tmp.c_str(), path.c_str());
        ::close(fd);
    }
}

// ---- a look-up against a bare stat --------------------------------------------

const std::string& sixtyKeys() {
    static const std::string path = [] {
        std::string text = "[CONFIGINFO]\r\n";
        for (int i = 0; i < 60; ++i)
            text += "KEY_" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
        const std::string p = scratch().at("user/Sixty.ini");
        writeFile(p, text);
        std::filesystem::last_write_time(
            p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return p;
    }();
    return path;
}

void lookupUnchanged(benchmark::State& state) {
    NativePlatform platform;
    const std::string& path = sixtyKeys();
    char out[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            platform.iniGetString("CONFIGINFO", "KEY_30", "", out, sizeof out, path.c_str()));
        benchmark::ClobberMemory();
    }
}

// Another program changes the file (in place, one value) before every look-up.
void lookupChanged(benchmark::State& state) {
    NativePlatform platform;
    const std::string path = scratch().at("user/SixtyChanged.ini");
    std::string text = "[CONFIGINFO]\r\n";
    for (int i = 0; i < 60; ++i)
        text += "KEY_" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    writeFile(path, text);
    const size_t digit = text.find("KEY_30=value 3") + 13;
    char out[32];
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text[digit] = static_cast<char>('0' + (++iteration % 10));
        writeFile(path, text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            platform.iniGetString("CONFIGINFO", "KEY_30", "", out, sizeof out, path.c_str()));
        benchmark::ClobberMemory();
    }
}

void bareStat(benchmark::State& state) {
    const std::string& path = sixtyKeys();
    struct stat st;
    for (auto _ : state) benchmark::DoNotOptimize(::stat(path.c_str(), &st));
}

// ---- intake against reading its files once ---------------------------------------

// A client installation whose account list, product and branch files hold
// `entries` entries each, and a login record with 50 accounts that name
// products and branches of those files.
struct BigInstall {
    std::filesystem::path root;
    std::vector<uint8_t> record;
    std::string listPath, productPath, branchPath;

    explicit BigInstall(int entries) {
        root = scratch().root / ("intake-" + std::to_string(entries));
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "system");
        auto code = [](int i, int width) {
            static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            std::string c(static_cast<size_t>(width), '0');
            for (int k = width - 1; k >= 0; --k, i /= 36)
                c[static_cast<size_t>(k)] = digits[i % 36];
            return c;
        };
        std::string products = "[PRODUCT_LIST]\r\n", branches = "[BRANCH_LIST]\r\n";
        for (int i = 0; i < entries; ++i) {
            products += code(i, 3) + "=PRODUCT " + std::to_string(i) + "\r\n";
            branches += code(i, 4) + "=BRANCH " + std::to_string(i) + "\r\n";
        }
        std::string list = "[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n";
        for (int i = 0; i < kAccounts; ++i)
            list += key(i) + "=" + number(kAccounts - 1 - i) + "\r\n";
        list += "[UNUSED_ACCOUNT_LIST]\r\nCOUNT=" + std::to_string(entries) + "\r\n";
        for (int i = 0; i < entries; ++i) list += key(i) + "=" + number(1000 + i) + "\r\n";
        productPath = (root / "system" / "productName.ini").string();
        branchPath = (root / "system" / "BranchName.ini").string();
        listPath = (root / "user" / "AccountList.ini").string();
        // Files of the installation, written an hour ago.
        for (const auto& [path, text] :
             {std::pair{&productPath, &products}, std::pair{&branchPath, &branches},
              std::pair{&listPath, &list}}) {
            writeFile(*path, *text);
            std::filesystem::last_write_time(
                *path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        }

        test::LoginRecord rec;
        for (int i = 0; i < kAccounts; ++i) {
            test::LoginAccount a;
            a.accountNo = number(i);
            a.name = "HOLDER " + std::to_string(i);
            a.productCode = code(i * entries / kAccounts, 3);
            a.branchCode = code((i * 7919) % entries, 4);
            rec.addAccount(a);
        }
        record.assign(rec.data(), rec.data() + layout::kBlockSize);
    }
};

BigInstall& bigInstall(int entries) {
    static std::map<int, std::unique_ptr<BigInstall>> installs;
    auto& i = installs[entries];
    if (!i) i = std::make_unique<BigInstall>(entries);
    return *i;
}

// Each intake runs in a new module over a new platform, made outside the
// timing: nothing has been read before it.
void intake(benchmark::State& state) {
    BigInstall& install = bigInstall(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<NativePlatform>();
        auto module = std::make_unique<Module>(*platform);
        module->session.SetRunPath(install.root.c_str());
        module->accounts.SetAccountListInfoPath(install.listPath.c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(module->intake.SetSharedMemDataV2(install.record.data()));
        state.PauseTiming();
        module.reset();
        platform.reset();
        state.ResumeTiming();
    }
}

void readFilesOnce(benchmark::State& state) {
    BigInstall& install = bigInstall(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<NativePlatform>();
        state.ResumeTiming();
        for (const std::string* path :
             {&install.listPath, &install.productPath, &install.branchPath})
            benchmark::DoNotOptimize(platform->iniRead(path->c_str())->getInt("S", "k", 0));
        state.PauseTiming();
        platform.reset();
        state.ResumeTiming();
    }
}

// ---- SEED with its key settings file ------------------------------------------

constexpr char kDevKey[] = "K7PKD3WY9GJ6EF0Q";

void seedTrellis(benchmark::State& state) {
    const std::filesystem::path root = scratch().root / "seed";
    std::filesystem::create_directories(root / "system");
    const std::string settings = (root / "system" / "appdata.ini").string();
    writeFile(settings, std::string("[CHECK_KEYWORD]\r\nORDER=all\r\n[SEED]\r\nDEV_KEY=") +
                            kDevKey + "\r\nPROD_KEY=Q4ZT8NVB2XLM5RC9\r\n");
    std::filesystem::last_write_time(
        settings, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    NativePlatform platform;
    Module module(platform);
    module.session.SetRunPath(root.c_str());
    char out[33];
    for (auto _ : state) {
        benchmark::DoNotOptimize(module.security.Encrypt_KisaSeed("TRELLIS12345", out));
        benchmark::ClobberMemory();
    }
}

void seedOpenSsl(benchmark::State& state) {
    static const char kHex[] = "0123456789ABCDEF";
    char out[33];
    for (auto _ : state) {
        unsigned char block[16], cipher[16];
        std::memset(block, ' ', sizeof block);
        std::memcpy(block, "TRELLIS12345", 12);
        SEED_KEY_SCHEDULE schedule;
        SEED_set_key(reinterpret_cast<const unsigned char*>(kDevKey), &schedule);
        SEED_encrypt(block, cipher, &schedule);
        for (int i = 0; i < 16; ++i) {
            out[2 * i] = kHex[cipher[i] >> 4];
            out[2 * i + 1] = kHex[cipher[i] & 15];
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

void registerIni() {
    auto fast = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.2);
    };
    auto disk = [](benchmark::internal::Benchmark* b) {
        b->Repetitions(3)->ReportAggregatesOnly(true)->MinTime(0.5)->UseRealTime();
    };
    fast(benchmark::RegisterBenchmark("ini/lookup_60_unchanged", lookupUnchanged));
    fast(benchmark::RegisterBenchmark("ini/lookup_60_changed", lookupChanged));
    fast(benchmark::RegisterBenchmark("ini/stat", bareStat));
    // One name per size: the table finds figures by name alone.
    for (int entries : {100, 1000, 10000}) {
        const std::string n = std::to_string(entries);
        disk(benchmark::RegisterBenchmark(("ini/intake_50_" + n).c_str(), intake)->Arg(entries));
        disk(benchmark::RegisterBenchmark(("ini/read_files_once_" + n).c_str(), readFilesOnce)
                 ->Arg(entries));
    }
    fast(benchmark::RegisterBenchmark("ini/seed_encrypt_with_settings", seedTrellis));
    fast(benchmark::RegisterBenchmark("ini/seed_openssl", seedOpenSsl));
    fast(benchmark::RegisterBenchmark("ini/read_cached", readCached));
    fast(benchmark::RegisterBenchmark("ini/read_uncached", readUncached));
    fast(benchmark::RegisterBenchmark("ini/read_before", readBefore));
    fast(benchmark::RegisterBenchmark("ini/listing_cached", listingCached));
    fast(benchmark::RegisterBenchmark("ini/listing_uncached", listingUncached));
    disk(benchmark::RegisterBenchmark("ini/save_history_together", saveTogether));
    disk(benchmark::RegisterBenchmark("ini/save_history_key_by_key", saveKeyByKey));
    disk(benchmark::RegisterBenchmark("ini/write_flushed", writeFlushed));
    disk(benchmark::RegisterBenchmark("ini/write_unflushed", writeUnflushed));

    addRow({"INI look-up, unchanged 60-key file vs bare stat", "ini/lookup_60_unchanged",
            "ini/stat", 3});
    addRow({"INI look-up, 60-key file changed before each vs bare stat", "ini/lookup_60_changed",
            "ini/stat", 0});
    for (const char* n : {"100", "1000", "10000"})
        addRow({std::string("intake, 50 accounts, files of ") + n + " entries vs reading them once",
                std::string("ini/intake_50_") + n, std::string("ini/read_files_once_") + n, 3,
                Clock::Real});
    addRow({"Encrypt_KisaSeed with key settings file vs OpenSSL SEED",
            "ini/seed_encrypt_with_settings", "ini/seed_openssl", 1.5});
    addRow({"INI read, quiet 50-account list: cached vs cache off", "ini/read_cached",
            "ini/read_uncached", 0.5, Clock::Real});
    addRow({"INI read, quiet 50-account list: cached vs read+scan before", "ini/read_cached",
            "ini/read_before", 0.5, Clock::Real});
    addRow({"INI read, file just written (no cache) vs read+scan before", "ini/read_uncached",
            "ini/read_before", 1.5, Clock::Real});
    // The rebuild reads its file once per call with or without the cache,
    // so the cache saves that one read and parse; the rest is account work.
    addRow({"ListingUserAccounts, 50 accounts: cached vs cache off", "ini/listing_cached",
            "ini/listing_uncached", 0, Clock::Real});
    addRow({"SaveCurrentAccountsList, 50 accounts: one replacement vs per key",
            "ini/save_history_together", "ini/save_history_key_by_key", 0.1, Clock::Real});
    addRow({"one INI write, flushed with its folder vs unflushed", "ini/write_flushed",
            "ini/write_unflushed", 0, Clock::Real});
}

// Registered when the program starts.
const bool registered = (registerIni(), true);

}  // namespace
}  // namespace trellis::bench
