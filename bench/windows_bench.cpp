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
// time per iteration is its figure. What a benchmark needs before its loop
// (the DLL loaded, the session started, link data stored) is made once,
// outside the timed runs.
//   trellis-bench.exe [--filter TEXT] [--rounds N] [--window-ms N] [--library DLL]
//   trellis-bench.exe --replace-writer RUN_PATH MILLISECONDS DLL   (a helper process)
// --library measures another build of trellis.dll (an older release, say)
// through the same exports; the rows that call this tree's INI engine
// directly, not through the DLL, are then left out.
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
#include "ratio_text.h"
#include "trellis/trellis.h"

namespace {

using trellis::bench::goalText;
using trellis::bench::humanTime;
using trellis::bench::verdict;

// ---- timing ------------------------------------------------------------------

using Body = std::function<void(long iterations)>;
// Makes what a benchmark needs and returns its loop; what the loop holds
// (a loaded DLL, say) goes when the benchmark has been measured.
using Setup = std::function<Body()>;

// Where a benchmark's figure comes from: trellis.dll through its exports,
// this tree's code linked into the benchmark program, or the system alone.
enum class Source { Dll, Engine, System };

struct Benchmark {
    std::string name;
    Source source;
    Setup setup;
    double seconds = -1;  // per iteration, the median of the runs
};

std::vector<Benchmark>& benchmarks() {
    static std::vector<Benchmark> list;
    return list;
}

void add(const std::string& name, Source source, Setup setup) {
    benchmarks().push_back({name, source, std::move(setup)});
}

// A benchmark without anything to make first.
void add(const std::string& name, Source source, Body body) {
    add(name, source, Setup([body] { return body; }));
}

// The DLL measured: the one built beside the program unless --library names
// another.
std::string& libraryPath() {
    static std::string path = TRELLIS_BENCH_LIBRARY;
    return path;
}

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
    const Body body = b.setup();
    long iterations = 1;
    for (;;) {
        const double t = timeOf(body, iterations);
        if (t >= 0.1 || iterations >= (1L << 28)) break;
        const double grow = t > 0 ? 0.15 / t : 100;
        iterations = static_cast<long>(static_cast<double>(iterations) * std::min(grow, 100.0)) + 1;
    }
    std::vector<double> runs;
    for (int r = 0; r < rounds; ++r)
        runs.push_back(timeOf(body, iterations) / static_cast<double>(iterations));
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

void printTable() {
    std::map<std::string, double> figures;
    for (const Benchmark& b : benchmarks()) figures[b.name] = b.seconds;
    std::printf("\n%-66s %12s %12s %7s %6s  %s\n", "what", "figure", "baseline", "ratio", "goal",
                "");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Row& row : rows()) {
        auto s = figures.find(row.subject);
        auto b = figures.find(row.baseline);
        const std::string goal = goalText(row.goal);
        if (s == figures.end() || b == figures.end() || s->second < 0 || b->second <= 0) {
            std::printf("%-66s %12s %12s %7s %6s  not run\n", row.what.c_str(), "-", "-", "-",
                        goal.c_str());
            continue;
        }
        const double ratio = s->second / b->second;
        std::printf("%-66s %12s %12s %7.2f %6s  %s\n", row.what.c_str(),
                    humanTime(s->second).c_str(), humanTime(b->second).c_str(), ratio, goal.c_str(),
                    verdict(ratio, row.goal));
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

// The installation a helper process uses as its parent made it ("": none).
std::string& existingSite() {
    static std::string run;
    return run;
}

Site& site() {
    static Site s = [] {
        Site made;
        made.record = trellis_host::buildLoginRecordFromFile(TRELLIS_BENCH_EXAMPLES "\\login.txt");
        if (!existingSite().empty()) {
            made.run = existingSite();
            return made;
        }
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
        return made;
    }();
    return s;
}

// trellis.dll loaded for one benchmark, with the session of the sample
// installation started.
class Library {
public:
    Library() : module_(::LoadLibraryA(libraryPath().c_str())) {
        if (module_ == nullptr) {
            std::fprintf(stderr, "cannot load %s\n", libraryPath().c_str());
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
    add("seed/Encrypt_KisaSeed", Source::Dll, [] {
        auto library = std::make_shared<Library>();
        auto encrypt = EXPORT(*library, Encrypt_KisaSeed);
        return Body([library, encrypt](long n) {
            char out[33];
            for (long i = 0; i < n; ++i) g_sink = encrypt("4321", out);
        });
    });
    add("system/GetFileAttributesExA appdata.ini", Source::System, [](long n) {
        const std::string path = site().run + "\\system\\appdata.ini";
        WIN32_FILE_ATTRIBUTE_DATA data;
        for (long i = 0; i < n; ++i)
            g_sink = ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    });
    add("system/CreateFileA+GetFileInformationByHandle+CloseHandle", Source::System, [](long n) {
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
    add("keyword/IsIniCheck FEAT", Source::Dll, [] {
        auto library = std::make_shared<Library>();
        auto check = EXPORT(*library, IsIniCheck);
        return Body([library, check](long n) {
            for (long i = 0; i < n; ++i) g_sink = check("FEAT");
        });
    });
    add("system/GetPrivateProfileStringA CHECK_KEYWORD FEAT", Source::System, [](long n) {
        const std::string path = site().run + "\\system\\appdata.ini";
        char out[256];
        for (long i = 0; i < n; ++i)
            g_sink = static_cast<int32_t>(::GetPrivateProfileStringA(
                "CHECK_KEYWORD", "FEAT", "", out, sizeof out, path.c_str()));
    });
    // A keyword that is not listed: the same look-up, without the debug
    // lines that each item of a listed value sends.
    add("keyword/IsIniCheck NONE (not listed)", Source::Dll, [] {
        auto library = std::make_shared<Library>();
        auto check = EXPORT(*library, IsIniCheck);
        return Body([library, check](long n) {
            for (long i = 0; i < n; ++i) g_sink = check("NONE");
        });
    });
    add("system/GetPrivateProfileStringA CHECK_KEYWORD NONE", Source::System, [](long n) {
        const std::string path = site().run + "\\system\\appdata.ini";
        char out[256];
        for (long i = 0; i < n; ++i)
            g_sink = static_cast<int32_t>(::GetPrivateProfileStringA(
                "CHECK_KEYWORD", "NONE", "", out, sizeof out, path.c_str()));
    });
    // The trace flag is read by the intake through the library's INI
    // engine, the same engine and cache as every export's.
    add("ini/trace flag LINKDATA TRACE", Source::Engine, [] {
        auto platform = std::make_shared<trellis::NativePlatform>();
        const std::string path = site().run + "\\user\\EnvSet.ini";
        return Body([platform, path](long n) {
            for (long i = 0; i < n; ++i)
                g_sink = platform->iniGetInt("LINKDATA", "TRACE", -1, path.c_str());
        });
    });
    add("system/GetPrivateProfileStringA LINKDATA TRACE", Source::System, [](long n) {
        const std::string path = site().run + "\\user\\EnvSet.ini";
        char out[64];
        for (long i = 0; i < n; ++i)
            g_sink = static_cast<int32_t>(
                ::GetPrivateProfileStringA("LINKDATA", "TRACE", "", out, sizeof out, path.c_str()));
    });
    // GetHostDate reads "USE_PC_TIME" of the host program's CommData.ini
    // on every call.
    add("clock/GetHostDate (USE_PC_TIME)", Source::Dll, [] {
        auto library = std::make_shared<Library>();
        auto hostDate = EXPORT(*library, GetHostDate);
        return Body([library, hostDate](long n) {
            char out[16];
            for (long i = 0; i < n; ++i) g_sink = hostDate(out, sizeof out);
        });
    });
    add("system/GetPrivateProfileStringA OPTION USE_PC_TIME", Source::System, [](long n) {
        char out[64];
        for (long i = 0; i < n; ++i)
            g_sink = static_cast<int32_t>(::GetPrivateProfileStringA(
                "OPTION", "USE_PC_TIME", "", out, sizeof out, site().commData.c_str()));
    });

    // The system's share of the figures above: a wait on a kernel object
    // that is not signalled (under Wine a request to the Wine server, on
    // Windows a system call), and a debug line with no debugger attached
    // (IsIniCheck sends one for each item of the value it checks).
    add("system/WaitForSingleObject zero wait", Source::System, [] {
        std::shared_ptr<void> event(::CreateEventA(nullptr, TRUE, FALSE, nullptr), ::CloseHandle);
        return Body([event](long n) {
            for (long i = 0; i < n; ++i)
                g_sink = static_cast<int32_t>(::WaitForSingleObject(event.get(), 0));
        });
    });
    add("system/OutputDebugStringA", Source::System, [](long n) {
        for (long i = 0; i < n; ++i) ::OutputDebugStringA("10.0.0.7");
    });

    rows().push_back({"Encrypt_KisaSeed, settings file present vs GetFileAttributesExA of it",
                      "seed/Encrypt_KisaSeed", "system/GetFileAttributesExA appdata.ini", 3});
    rows().push_back({"IsIniCheck(\"FEAT\"), quiet file vs GetPrivateProfileStringA of the key",
                      "keyword/IsIniCheck FEAT",
                      "system/GetPrivateProfileStringA CHECK_KEYWORD FEAT", 0.5});
    rows().push_back(
        {"IsIniCheck(\"NONE\"), not listed, no debug line, vs GetPrivateProfileStringA",
         "keyword/IsIniCheck NONE (not listed)",
         "system/GetPrivateProfileStringA CHECK_KEYWORD NONE", 0});
    rows().push_back({"trace flag look-up vs GetPrivateProfileStringA of the key",
                      "ini/trace flag LINKDATA TRACE",
                      "system/GetPrivateProfileStringA LINKDATA TRACE", 0.5});
    rows().push_back({"GetHostDate (USE_PC_TIME check) vs GetPrivateProfileStringA of the key",
                      "clock/GetHostDate (USE_PC_TIME)",
                      "system/GetPrivateProfileStringA OPTION USE_PC_TIME", 0.5});
    rows().push_back({"WaitForSingleObject, zero wait, vs GetFileAttributesExA",
                      "system/WaitForSingleObject zero wait",
                      "system/GetFileAttributesExA appdata.ini", 0});
    rows().push_back({"OutputDebugStringA, no debugger, vs GetPrivateProfileStringA of FEAT",
                      "system/OutputDebugStringA",
                      "system/GetPrivateProfileStringA CHECK_KEYWORD FEAT", 0});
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
    add("intake/SetSharedMemDataV2 sample installation", Source::Dll, [] {
        auto library = std::make_shared<Library>();
        auto intake = EXPORT(*library, SetSharedMemDataV2);
        return Body([library, intake](long n) {
            for (long i = 0; i < n; ++i) g_sink = intake(site().record.data());
        });
    });
    add("system/GetPrivateProfileStringA the intake's values", Source::System, [](long n) {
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
    add("ini/iniWriteString", Source::Engine, [](long n) {
        trellis::NativePlatform platform;
        const std::string path = site().run + "\\user\\Bench.ini";
        for (long i = 0; i < n; ++i)
            g_sink = platform.iniWriteString("BENCH", "KEY", (i & 1) ? "1" : "2", path.c_str());
    });
    add("system/WritePrivateProfileStringA", Source::System, [](long n) {
        const std::string path = site().run + "\\user\\BenchSystem.ini";
        for (long i = 0; i < n; ++i)
            g_sink =
                ::WritePrivateProfileStringA("BENCH", "KEY", (i & 1) ? "1" : "2", path.c_str());
    });
    // A look-up in a file changed before each: the file read and parsed.
    add("ini/look-up of a changed file", Source::Engine, [](long n) {
        trellis::NativePlatform platform;
        const std::string path = site().run + "\\user\\AccountList.ini";
        char out[64];
        for (long i = 0; i < n; ++i) {
            platform.setIniCacheFiles(0);
            g_sink = static_cast<int32_t>(
                platform.iniGetString("ACCOUNT_LIST", "00", "", out, sizeof out, path.c_str()));
        }
    });
    add("system/CreateFileA+ReadFile of the file", Source::System, [](long n) {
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
    add("load/trellis.dll load + first call + unload", Source::Dll, [](long n) {
        for (long i = 0; i < n; ++i) {
            HMODULE m = ::LoadLibraryA(libraryPath().c_str());
            auto count = reinterpret_cast<decltype(&::GetAccountCount)>(
                reinterpret_cast<void*>(::GetProcAddress(m, "GetAccountCount")));
            g_sink = count();
            ::FreeLibrary(m);
        }
    });
    add("load/minimal DLL load + first call + unload", Source::System, [](long n) {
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

constexpr int kKeys = 1000;

void registerLinkData() {
    add("link/GetLinkDataItem 1000 keys", Source::Dll, [] {
        auto library = std::make_shared<Library>();
        auto set = EXPORT(*library, SetLinkDataItem);
        auto get = EXPORT(*library, GetLinkDataItem);
        auto items = std::make_shared<std::vector<TrellisLinkDataItem>>(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            TrellisLinkDataItem& item = (*items)[static_cast<size_t>(i)];
            std::memset(&item, 0, sizeof item);
            std::snprintf(item.key, sizeof item.key, "%s", keyName(i).c_str());
            std::snprintf(item.value, sizeof item.value, "%d", i);
            set(&item);
        }
        return Body([library, get, items](long n) {
            for (long i = 0; i < n; ++i) g_sink = get(&(*items)[static_cast<size_t>(i) % kKeys]);
        });
    });
    add("link/std::unordered_map 1000 keys", Source::System, [] {
        auto map = std::make_shared<std::unordered_map<std::string, std::string>>();
        auto items = std::make_shared<std::vector<TrellisLinkDataItem>>(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            TrellisLinkDataItem& item = (*items)[static_cast<size_t>(i)];
            std::memset(&item, 0, sizeof item);
            std::snprintf(item.key, sizeof item.key, "%s", keyName(i).c_str());
            (*map)[item.key] = std::to_string(i);
        }
        return Body([map, items](long n) {
            for (long i = 0; i < n; ++i) {
                TrellisLinkDataItem& item = (*items)[static_cast<size_t>(i) % kKeys];
                auto it = map->find(std::string(item.key, ::strnlen(item.key, sizeof item.key)));
                std::snprintf(item.value, sizeof item.value, "%s", it->second.c_str());
                g_sink = item.value[0];
            }
        });
    });
    rows().push_back({"GetLinkDataItem, 1,000 keys vs std::unordered_map",
                      "link/GetLinkDataItem 1000 keys", "link/std::unordered_map 1000 keys", 2});
}

// ---- the replacement window of EnvSet.ini ---------------------------------------------

// A helper process: saves the account history to EnvSet.ini as fast as it
// can for the given time, then prints the count. In HTS mode AddAccount
// brings an account of the history to its front: bringing the first two
// forward in turn changes the order before every save, so that every save
// changes the file (a save that changes nothing leaves the file alone).
int replaceWriter(const char* milliseconds) {
    Library library;
    auto setHts = EXPORT(library, SetHTS);
    auto accountAt = EXPORT(library, GetAccountByIndex);
    auto bringForward = EXPORT(library, AddAccount);
    auto save = EXPORT(library, SaveCurrentAccountsList);
    setHts(1);
    char accounts[2][16] = {};
    for (int i = 0; i < 2; ++i)
        if (accountAt(i, accounts[i], sizeof accounts[i] - 1) <= 0) {
            std::fprintf(stderr, "the sample installation has no second account\n");
            return 2;
        }
    const DWORD until = ::GetTickCount() + static_cast<DWORD>(std::atol(milliseconds));
    long saves = 0;
    while (static_cast<int32_t>(::GetTickCount() - until) < 0) {
        bringForward(accounts[1 - saves % 2], "");
        save();
        ++saves;
    }
    std::printf("%ld\n", saves);
    return 0;
}

// Reads the first account of the saved history in EnvSet.ini with
// GetPrivateProfileStringA while another process saves the history again
// and again, each time in another order: a read answered with the default
// is one that found no file, or a file without the section; a change of the
// value between two reads is a replacement the reader saw. Between two reads
// the file is also opened as a program that reads it itself would open it
// (sharing reads and writes); an open refused is counted with its error.
void replacementWindow(long milliseconds) {
    const std::string envSet = site().run + "\\user\\EnvSet.ini";
    char out[64];
    {
        // The history saved once before the reads begin, so that every read
        // finds it.
        Library library;
        EXPORT(library, SaveCurrentAccountsList)();
        ::GetPrivateProfileStringA("ACCOUNT_LIST", "00", "<default>", out, sizeof out,
                                   envSet.c_str());
        if (std::strcmp(out, "<default>") == 0) {
            std::printf("\nthe library saved no account history to EnvSet.ini\n");
            return;
        }
    }
    char self[MAX_PATH * 2];
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    std::string line = std::string("\"") + self + "\" --replace-writer \"" + site().run + "\" " +
                       std::to_string(milliseconds) + " \"" + libraryPath() + "\"";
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
    long reads = 0, defaults = 0, seen = 0, refused = 0;
    DWORD lastError = 0;
    std::string last;
    while (::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) {
        ++reads;
        HANDLE h = ::CreateFileA(envSet.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            ++refused;
            lastError = ::GetLastError();
        } else {
            ::CloseHandle(h);
        }
        ::GetPrivateProfileStringA("ACCOUNT_LIST", "00", "<default>", out, sizeof out,
                                   envSet.c_str());
        if (std::strcmp(out, "<default>") == 0) {
            ++defaults;
            continue;
        }
        if (!last.empty() && last != out) ++seen;
        last = out;
    }
    char text[64] = {};
    DWORD got = 0;
    ::ReadFile(readEnd, text, sizeof text - 1, &got, nullptr);
    ::CloseHandle(readEnd);
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    std::printf(
        "\nEnvSet.ini saved %ld times by another process in %ld ms (each save changes the file), "
        "read %ld times with GetPrivateProfileStringA: %ld changes seen, %ld reads answered with "
        "the default; %ld of as many opens refused (last error %lu)\n",
        std::atol(text), milliseconds, reads, seen, defaults, refused, lastError);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--replace-writer") == 0) {
        // The parent made the installation; the helper only uses it.
        existingSite() = argv[2];
        libraryPath() = argv[4];
        return replaceWriter(argv[3]);
    }
    std::string filter;
    int rounds = 5;
    long windowMs = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--filter") == 0) filter = argv[i + 1];
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--window-ms") == 0) windowMs = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--library") == 0) libraryPath() = argv[i + 1];
    }
    const bool otherLibrary = libraryPath() != TRELLIS_BENCH_LIBRARY;
    if (otherLibrary) std::printf("measuring %s\n", libraryPath().c_str());
    // Debug output goes nowhere, as in a client without a debugger attached.
    ::SetEnvironmentVariableA("TRELLIS_DEBUG_OUTPUT", nullptr);
    registerSettings();
    registerIntake();
    registerFiles();
    registerLoading();
    registerLinkData();
    site();
    for (Benchmark& b : benchmarks()) {
        // Another DLL's figures come through its exports only.
        if (otherLibrary && b.source == Source::Engine) continue;
        if (filter.empty() || b.name.find(filter) != std::string::npos) measure(b, rounds);
    }
    printTable();
    if (windowMs > 0 && (filter.empty() || filter == "window")) replacementWindow(windowMs);
    return 0;
}
