// The benchmarks of the Windows DLL (`make bench-windows`, run under Wine):
// each figure of trellis.dll, called as a client calls it (LoadLibraryA and
// GetProcAddress), beside a baseline of the system's own calls measured in
// the same run, then the table of ratios against their goals; and how long
// a replacement of EnvSet.ini keeps the system's profile functions of
// another process from reading it.
//
// Google Benchmark is not built for Windows here (no Debian package carries
// its sources), so the timing is a small loop of its own: each benchmark
// runs for a number of iterations that grows until one run takes at least
// 100 ms, then five runs of that many, and the median of their wall-clock
// time per iteration is its figure.
//   trellis-bench.exe [--filter TEXT] [--rounds N]
//   trellis-bench.exe --replace-writer RUN_PATH MILLISECONDS   (a helper process)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "login_description.h"
#include "module.h"
#include "platform/native_platform.h"
#include "trellis/trellis.h"

namespace {

// ---- timing ------------------------------------------------------------------

using Body = std::function<void(long iterations)>;

struct Benchmark {
    std::string name;
    Body body;
    double seconds = -1;  // per iteration, the median of the runs
};

std::vector<Benchmark>& benchmarks() {
    static std::vector<Benchmark> list;
    return list;
}

void add(const std::string& name, Body body) { benchmarks().push_back({name, std::move(body)}); }

double now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double timeOf(const Body& body, long iterations) {
    const double start = now();
    body(iterations);
    return now() - start;
}

void measure(Benchmark& b, int rounds) {
    long iterations = 1;
    for (;;) {
        const double t = timeOf(b.body, iterations);
        if (t >= 0.1 || iterations >= (1L << 28)) break;
        const double grow = t > 0 ? 0.15 / t : 100;
        iterations = static_cast<long>(static_cast<double>(iterations) * std::min(grow, 100.0)) + 1;
    }
    std::vector<double> runs;
    for (int r = 0; r < rounds; ++r)
        runs.push_back(timeOf(b.body, iterations) / static_cast<double>(iterations));
    std::sort(runs.begin(), runs.end());
    b.seconds = runs[runs.size() / 2];
    std::printf("%-58s %12.3f us  (%ld iterations x %d)\n", b.name.c_str(), b.seconds * 1e6,
                iterations, rounds);
    std::fflush(stdout);
}

struct Row {
    std::string what, subject, baseline;
    double goal;  // the largest acceptable ratio; 0 when the row only informs
};

std::vector<Row>& rows() {
    static std::vector<Row> list;
    return list;
}

std::string humanTime(double seconds) {
    char buf[32];
    if (seconds >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(buf, sizeof buf, "%.2f us", seconds * 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.1f ns", seconds * 1e9);
    return buf;
}

void printTable() {
    std::map<std::string, double> figures;
    for (const Benchmark& b : benchmarks()) figures[b.name] = b.seconds;
    std::printf("\n%-66s %12s %12s %7s %6s  %s\n", "what", "figure", "baseline", "ratio", "goal",
                "");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Row& row : rows()) {
        auto s = figures.find(row.subject);
        auto b = figures.find(row.baseline);
        char goal[16] = "-";
        if (row.goal > 0) std::snprintf(goal, sizeof goal, "<= %.1f", row.goal);
        if (s == figures.end() || b == figures.end() || s->second < 0 || b->second <= 0) {
            std::printf("%-66s %12s %12s %7s %6s  not run\n", row.what.c_str(), "-", "-", "-",
                        goal);
            continue;
        }
        const double ratio = s->second / b->second;
        const char* verdict = row.goal <= 0       ? "info"
                              : ratio <= row.goal ? "meets goal"
                                                  : "MISSES GOAL";
        std::printf("%-66s %12s %12s %7.2f %6s  %s\n", row.what.c_str(),
                    humanTime(s->second).c_str(), humanTime(b->second).c_str(), ratio, goal,
                    verdict);
    }
    std::printf("\nfigures: median of the runs, wall-clock time per call\n");
}

// ---- the installation, the library, the files ----------------------------------

std::string programFolder() {
    char path[MAX_PATH * 2];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/"));
}

// A copy of the sample installation (examples/client) beside the program,
// with an item of "CHECK_KEYWORD" for IsIniCheck and the host program's own
// User\CommData.ini for "USE_PC_TIME"; its files were last written an hour
// ago, as the quiet files of a client are.
struct Site {
    std::string run;
    std::string commData;
    std::vector<char> record;
};

void copyTree(const std::string& from, const std::string& to) {
    ::CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((from + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copyTree(from + "\\" + name, to + "\\" + name);
        else
            ::CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

void ageFile(const std::string& path) {
    HANDLE h =
        ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    FILETIME t;
    ::GetSystemTimeAsFileTime(&t);
    ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
    v.QuadPart -= 36000000000ull;  // an hour
    t.dwLowDateTime = v.LowPart;
    t.dwHighDateTime = v.HighPart;
    ::SetFileTime(h, nullptr, nullptr, &t);
    ::CloseHandle(h);
}

void writeText(const std::string& path, const std::string& text) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(h);
}

Site& site() {
    static Site s = [] {
        Site made;
        made.run = programFolder() + "\\bench-client";
        copyTree(TRELLIS_BENCH_EXAMPLES "\\client", made.run);
        writeText(made.run + "\\system\\appdata.ini",
                  "[SEED]\r\nDEV_KEY=0123456789ABCDEF\r\nPROD_KEY=FEDCBA9876543210\r\n"
                  "[CHECK_KEYWORD]\r\nFEAT=10.0.0.5,10.0.0.7\r\n");
        ::CreateDirectoryA((programFolder() + "\\User").c_str(), nullptr);
        made.commData = programFolder() + "\\User\\CommData.ini";
        writeText(made.commData, "[OPTION]\r\nUSE_PC_TIME=0\r\n");
        for (const char* rel :
             {"\\system\\appdata.ini", "\\system\\productName.ini", "\\system\\BranchName.ini",
              "\\user\\EnvSet.ini", "\\user\\AccountList.ini"})
            ageFile(made.run + rel);
        ageFile(made.commData);
        made.record = trellis_host::buildLoginRecordFromFile(TRELLIS_BENCH_EXAMPLES "\\login.txt");
        return made;
    }();
    return s;
}

// trellis.dll loaded for one benchmark, with the session of the sample
// installation started.
class Library {
public:
    Library() : module_(::LoadLibraryA(TRELLIS_BENCH_LIBRARY)) {
        if (module_ == nullptr) {
            std::fprintf(stderr, "cannot load %s\n", TRELLIS_BENCH_LIBRARY);
            std::exit(2);
        }
        fn<decltype(&::SetRunPath)>("SetRunPath")(site().run.c_str());
        fn<decltype(&::SetAccountListInfoPath)>("SetAccountListInfoPath")(
            (site().run + "\\user\\AccountList.ini").c_str());
        fn<decltype(&::SetSharedMemDataV2)>("SetSharedMemDataV2")(site().record.data());
    }
    ~Library() { ::FreeLibrary(module_); }
    template <class F>
    F fn(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};
#define EXPORT(library, name) (library).fn<decltype(&::name)>(#name)

volatile int32_t g_sink;

// ---- settings checks -------------------------------------------------------------

void registerSettings() {
    add("seed/Encrypt_KisaSeed", [](long n) {
        Library library;
        auto encrypt = EXPORT(library, Encrypt_KisaSeed);
        char out[33];
        for (long i = 0; i < n; ++i) g_sink = encrypt("4321", out);
    });
    add("system/GetFileAttributesExA appdata.ini", [](long n) {
        const std::string path = site().run + "\\system\\appdata.ini";
        WIN32_FILE_ATTRIBUTE_DATA data;
        for (long i = 0; i < n; ++i)
            g_sink = ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    });
    add("system/CreateFileA+GetFileInformationByHandle+CloseHandle", [](long n) {
        const std::string path = site().run + "\\system\\appdata.ini";
        for (long i = 0; i < n; ++i) {
            HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
            BY_HANDLE_FILE_INFORMATION info;
            g_sink = ::GetFileInformationByHandle(h, &info);
            ::CloseHandle(h);
        }
    });
    add("keyword/IsIniCheck FEAT", [](long n) {
        Library library;
        auto check = EXPORT(library, IsIniCheck);
        for (long i = 0; i < n; ++i) g_sink = check("FEAT");
    });
    add("system/GetPrivateProfileStringA CHECK_KEYWORD FEAT", [](long n) {
        const std::string path = site().run + "\\system\\appdata.ini";
        char out[256];
        for (long i = 0; i < n; ++i)
            g_sink = static_cast<int32_t>(::GetPrivateProfileStringA(
                "CHECK_KEYWORD", "FEAT", "", out, sizeof out, path.c_str()));
    });
    // The trace flag is read by the intake through the library's INI
    // engine, the same engine and cache as every export's.
    add("ini/trace flag LINKDATA TRACE", [](long n) {
        trellis::NativePlatform platform;
        const std::string path = site().run + "\\user\\EnvSet.ini";
        for (long i = 0; i < n; ++i)
            g_sink = platform.iniGetInt("LINKDATA", "TRACE", -1, path.c_str());
    });
    add("system/GetPrivateProfileStringA LINKDATA TRACE", [](long n) {
        const std::string path = site().run + "\\user\\EnvSet.ini";
        char out[64];
        for (long i = 0; i < n; ++i)
            g_sink = static_cast<int32_t>(
                ::GetPrivateProfileStringA("LINKDATA", "TRACE", "", out, sizeof out, path.c_str()));
    });
    // GetHostDate reads "USE_PC_TIME" of the host program's CommData.ini
    // on every call.
    add("clock/GetHostDate (USE_PC_TIME)", [](long n) {
        Library library;
        auto hostDate = EXPORT(library, GetHostDate);
        char out[16];
        for (long i = 0; i < n; ++i) g_sink = hostDate(out, sizeof out);
    });
    add("system/GetPrivateProfileStringA OPTION USE_PC_TIME", [](long n) {
        char out[64];
        for (long i = 0; i < n; ++i)
            g_sink = static_cast<int32_t>(::GetPrivateProfileStringA(
                "OPTION", "USE_PC_TIME", "", out, sizeof out, site().commData.c_str()));
    });

    rows().push_back({"Encrypt_KisaSeed, settings file present vs GetFileAttributesExA of it",
                      "seed/Encrypt_KisaSeed", "system/GetFileAttributesExA appdata.ini", 3});
    rows().push_back({"IsIniCheck(\"FEAT\"), quiet file vs GetPrivateProfileStringA of the key",
                      "keyword/IsIniCheck FEAT",
                      "system/GetPrivateProfileStringA CHECK_KEYWORD FEAT", 0.5});
    rows().push_back({"trace flag look-up vs GetPrivateProfileStringA of the key",
                      "ini/trace flag LINKDATA TRACE",
                      "system/GetPrivateProfileStringA LINKDATA TRACE", 0.5});
    rows().push_back({"GetHostDate (USE_PC_TIME check) vs GetPrivateProfileStringA of the key",
                      "clock/GetHostDate (USE_PC_TIME)",
                      "system/GetPrivateProfileStringA OPTION USE_PC_TIME", 0.5});
    rows().push_back({"open + GetFileInformationByHandle + close vs GetFileAttributesExA",
                      "system/CreateFileA+GetFileInformationByHandle+CloseHandle",
                      "system/GetFileAttributesExA appdata.ini", 0});
}

// ---- the intake ------------------------------------------------------------------

// What the intake reads, recorded once over the library's own engine: the
// baseline reads the same keys of the same files with the system's profile
// functions.
struct Lookup {
    std::string section, key, file;  // an empty key: the section's key list
};

class RecordingPlatform : public trellis::NativePlatform {
public:
    std::vector<Lookup> lookups;

    uint32_t iniGetString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* file) override {
        note(section, key, file);
        return NativePlatform::iniGetString(section, key, def, out, size, file);
    }
    int32_t iniGetInt(const char* section, const char* key, int32_t def,
                      const char* file) override {
        note(section, key, file);
        return NativePlatform::iniGetInt(section, key, def, file);
    }
    std::unique_ptr<const trellis::IniFile> iniRead(const char* file) override {
        return std::make_unique<RecordingFile>(NativePlatform::iniRead(file), file, *this);
    }

private:
    void note(const char* section, const char* key, const char* file) {
        if (section != nullptr && file != nullptr)
            lookups.push_back({section, key != nullptr ? key : "", file});
    }
    class RecordingFile : public trellis::IniFile {
    public:
        RecordingFile(std::unique_ptr<const trellis::IniFile> real, std::string file,
                      RecordingPlatform& owner)
            : real_(std::move(real)), file_(std::move(file)), owner_(owner) {}
        uint32_t getString(const char* section, const char* key, const char* def, char* out,
                           uint32_t size) const override {
            owner_.note(section, key, file_.c_str());
            return real_->getString(section, key, def, out, size);
        }
        int32_t getInt(const char* section, const char* key, int32_t def) const override {
            owner_.note(section, key, file_.c_str());
            return real_->getInt(section, key, def);
        }
        std::vector<std::string> keys(const char* section) const override {
            owner_.note(section, nullptr, file_.c_str());
            return real_->keys(section);
        }

    private:
        std::unique_ptr<const trellis::IniFile> real_;
        std::string file_;
        RecordingPlatform& owner_;
    };
};

const std::vector<Lookup>& intakeLookups() {
    static const std::vector<Lookup> recorded = [] {
        RecordingPlatform platform;
        trellis::Module module(platform);
        module.session.SetRunPath(site().run.c_str());
        module.accounts.SetAccountListInfoPath((site().run + "\\user\\AccountList.ini").c_str());
        platform.lookups.clear();
        module.intake.SetSharedMemDataV2(reinterpret_cast<const uint8_t*>(site().record.data()));
        std::printf("the intake of the sample installation reads %zu values\n",
                    platform.lookups.size());
        return platform.lookups;
    }();
    return recorded;
}

void registerIntake() {
    add("intake/SetSharedMemDataV2 sample installation", [](long n) {
        Library library;
        auto intake = EXPORT(library, SetSharedMemDataV2);
        for (long i = 0; i < n; ++i) g_sink = intake(site().record.data());
    });
    add("system/GetPrivateProfileStringA the intake's values", [](long n) {
        const std::vector<Lookup>& lookups = intakeLookups();
        std::vector<char> out(4096);
        for (long i = 0; i < n; ++i)
            for (const Lookup& l : lookups)
                g_sink = static_cast<int32_t>(::GetPrivateProfileStringA(
                    l.section.c_str(), l.key.empty() ? nullptr : l.key.c_str(), "", out.data(),
                    static_cast<DWORD>(out.size()), l.file.c_str()));
    });
    rows().push_back({"intake of the sample installation vs GetPrivateProfileStringA of its values",
                      "intake/SetSharedMemDataV2 sample installation",
                      "system/GetPrivateProfileStringA the intake's values", 1});
}

// ---- writes and reads of whole files -----------------------------------------------

void registerFiles() {
    // A settings write replaces the file with a flushed copy, under a lock
    // between processes; the system's function writes in place.
    add("ini/iniWriteString", [](long n) {
        trellis::NativePlatform platform;
        const std::string path = site().run + "\\user\\Bench.ini";
        for (long i = 0; i < n; ++i)
            g_sink = platform.iniWriteString("BENCH", "KEY", (i & 1) ? "1" : "2", path.c_str());
    });
    add("system/WritePrivateProfileStringA", [](long n) {
        const std::string path = site().run + "\\user\\BenchSystem.ini";
        for (long i = 0; i < n; ++i)
            g_sink =
                ::WritePrivateProfileStringA("BENCH", "KEY", (i & 1) ? "1" : "2", path.c_str());
    });
    // A look-up in a file changed before each: the file read and parsed.
    add("ini/look-up of a changed file", [](long n) {
        trellis::NativePlatform platform;
        const std::string path = site().run + "\\user\\AccountList.ini";
        char out[64];
        for (long i = 0; i < n; ++i) {
            platform.setIniCacheFiles(0);
            g_sink = static_cast<int32_t>(
                platform.iniGetString("ACCOUNT_LIST", "00", "", out, sizeof out, path.c_str()));
        }
    });
    add("system/CreateFileA+ReadFile of the file", [](long n) {
        const std::string path = site().run + "\\user\\AccountList.ini";
        std::vector<char> buf(1 << 16);
        for (long i = 0; i < n; ++i) {
            HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
            DWORD got = 0;
            ::ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr);
            ::CloseHandle(h);
            g_sink = static_cast<int32_t>(got);
        }
    });
    rows().push_back({"INI write (flushed replacement) vs WritePrivateProfileStringA",
                      "ini/iniWriteString", "system/WritePrivateProfileStringA", 0});
    rows().push_back({"INI look-up of a file just changed vs CreateFileA + ReadFile of it",
                      "ini/look-up of a changed file", "system/CreateFileA+ReadFile of the file",
                      0});
}

// ---- loading, and link data -----------------------------------------------------------

void registerLoading() {
    add("load/trellis.dll load + first call + unload", [](long n) {
        for (long i = 0; i < n; ++i) {
            HMODULE m = ::LoadLibraryA(TRELLIS_BENCH_LIBRARY);
            auto count = reinterpret_cast<decltype(&::GetAccountCount)>(
                reinterpret_cast<void*>(::GetProcAddress(m, "GetAccountCount")));
            g_sink = count();
            ::FreeLibrary(m);
        }
    });
    add("load/minimal DLL load + first call + unload", [](long n) {
        for (long i = 0; i < n; ++i) {
            HMODULE m = ::LoadLibraryA(TRELLIS_BENCH_MINIMAL_DLL);
            auto call = reinterpret_cast<int (*)()>(
                reinterpret_cast<void*>(::GetProcAddress(m, "MinimalCall")));
            g_sink = call();
            ::FreeLibrary(m);
        }
    });
    rows().push_back({"LoadLibraryA + first call + FreeLibrary: trellis.dll vs a minimal DLL",
                      "load/trellis.dll load + first call + unload",
                      "load/minimal DLL load + first call + unload", 0});
}

std::string keyName(int i) { return "BENCH_KEY_" + std::to_string(i); }

void registerLinkData() {
    constexpr int kKeys = 1000;
    add("link/GetLinkDataItem 1000 keys", [](long n) {
        Library library;
        auto set = EXPORT(library, SetLinkDataItem);
        auto get = EXPORT(library, GetLinkDataItem);
        std::vector<TrellisLinkDataItem> items(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            std::memset(&items[i], 0, sizeof items[i]);
            std::snprintf(items[i].key, sizeof items[i].key, "%s", keyName(i).c_str());
            std::snprintf(items[i].value, sizeof items[i].value, "%d", i);
            set(&items[i]);
        }
        for (long i = 0; i < n; ++i) g_sink = get(&items[static_cast<size_t>(i) % kKeys]);
    });
    add("link/std::unordered_map 1000 keys", [](long n) {
        std::unordered_map<std::string, std::string> map;
        std::vector<TrellisLinkDataItem> items(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            std::memset(&items[i], 0, sizeof items[i]);
            std::snprintf(items[i].key, sizeof items[i].key, "%s", keyName(i).c_str());
            map[items[i].key] = std::to_string(i);
        }
        for (long i = 0; i < n; ++i) {
            TrellisLinkDataItem& item = items[static_cast<size_t>(i) % kKeys];
            auto it = map.find(std::string(item.key, ::strnlen(item.key, sizeof item.key)));
            std::snprintf(item.value, sizeof item.value, "%s", it->second.c_str());
            g_sink = item.value[0];
        }
    });
    rows().push_back({"GetLinkDataItem, 1,000 keys vs std::unordered_map",
                      "link/GetLinkDataItem 1000 keys", "link/std::unordered_map 1000 keys", 2});
}

// ---- the replacement window of EnvSet.ini ---------------------------------------------

// A helper process: saves the account history to EnvSet.ini (a replacement
// of the file) as fast as it can for the given time, then prints the count.
int replaceWriter(const char* run, const char* milliseconds) {
    Library library;
    auto save = EXPORT(library, SaveCurrentAccountsList);
    const DWORD until = ::GetTickCount() + static_cast<DWORD>(std::atol(milliseconds));
    long saves = 0;
    while (static_cast<int32_t>(::GetTickCount() - until) < 0) {
        save();
        ++saves;
    }
    (void)run;
    std::printf("%ld\n", saves);
    return 0;
}

// Reads a key of EnvSet.ini with GetPrivateProfileStringA while another
// process replaces the file again and again: a read answered with the
// default is one that found no file.
void replacementWindow(long milliseconds) {
    const std::string envSet = site().run + "\\user\\EnvSet.ini";
    char self[MAX_PATH * 2];
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    std::string line = std::string("\"") + self + "\" --replace-writer \"" + site().run + "\" " +
                       std::to_string(milliseconds);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    ::CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    std::vector<char> mutableLine(line.begin(), line.end());
    mutableLine.push_back('\0');
    if (!::CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &info)) {
        std::printf("cannot start the writer: error %lu\n", ::GetLastError());
        return;
    }
    ::CloseHandle(writeEnd);
    long reads = 0, defaults = 0;
    char out[64];
    while (::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
        ++reads;
        ::GetPrivateProfileStringA("LINKDATA", "TRACE", "<default>", out, sizeof out,
                                   envSet.c_str());
        if (std::strcmp(out, "<default>") == 0) ++defaults;
    }
    char text[64] = {};
    DWORD got = 0;
    ::ReadFile(readEnd, text, sizeof text - 1, &got, nullptr);
    ::CloseHandle(readEnd);
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    std::printf(
        "\nEnvSet.ini replaced %ld times by another process in %ld ms, read %ld times with "
        "GetPrivateProfileStringA: %ld reads answered with the default\n",
        std::atol(text), milliseconds, reads, defaults);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--replace-writer") == 0)
        return replaceWriter(argv[2], argv[3]);
    std::string filter;
    int rounds = 5;
    long windowMs = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--filter") == 0) filter = argv[i + 1];
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--window-ms") == 0) windowMs = std::atol(argv[i + 1]);
    }
    // Debug output goes nowhere, as in a client without a debugger attached.
    ::SetEnvironmentVariableA("TRELLIS_DEBUG_OUTPUT", nullptr);
    registerSettings();
    registerIntake();
    registerFiles();
    registerLoading();
    registerLinkData();
    site();
    for (Benchmark& b : benchmarks())
        if (filter.empty() || b.name.find(filter) != std::string::npos) measure(b, rounds);
    printTable();
    if (windowMs > 0 && (filter.empty() || filter == "window")) replacementWindow(windowMs);
    return 0;
}
