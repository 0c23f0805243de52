// The library loaded, used and unloaded again and again by one host process,
// as a client's screens do: nothing of the process's limited resources is
// used up (TLS indexes, handles, memory), a call still running on another
// thread when the host unloads the library ends normally, and the DLL
// imports nothing but the calls the library makes.
//
// TRELLIS_DLL_CYCLES sets the number of load-and-unload cycles (to measure a
// long run; the figures are printed every 1,000 cycles), and
// TRELLIS_DLL_UNDER_TEST another build of the library to load.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/linkdata_items.h"
#include "support/loaded_library.h"
#include "support/login_record.h"
#include "support/process_probe.h"
#include "support/temp_dir.h"
#include "support/test_thread.h"
#include "trellis/trellis.h"

namespace trellis::test {
namespace {

long cyclesToRun(long fallback) {
    const char* text = std::getenv("TRELLIS_DLL_CYCLES");
    const long n = text != nullptr ? std::atol(text) : 0;
    return n > 0 ? n : fallback;
}

// A client installation with its settings and a login record of two accounts.
struct Installation {
    TempDir dir{"trellis-lifecycle"};
    LoginRecord record;

    Installation() {
        dir.write("user/EnvSet.ini", "[LINKDATA]\r\nTRACE=1\r\n");
        dir.write("user/AccountList.ini",
                  "[ACCOUNTINFO]\r\nSaveAccountHistory=1\r\n[ACCOUNT_LIST]\r\n00=00200000002\r\n");
        dir.write("system/appdata.ini", "[SEED]\r\nDEV_KEY=0123456789ABCDEF\r\n");
        dir.makeDir("Errors");
        record.setText(layout::kEmployeeNum, "E0000001")
            .setText(layout::kHostDate, "20260102")
            .setText(layout::kHostTime, "090000")
            .setText(layout::kServerEnv, "DEV");
        for (const char* number : {"00100000001", "00200000002"}) {
            LoginAccount account;
            account.accountNo = number;
            account.password = "pw";
            account.name = "HOLDER";
            account.useMark = '1';
            record.addAccount(account);
        }
    }
};

// One cycle's calls: the intake, a link data store and look-up, a SEED token,
// and a secure erase of a missing file (a platform failure recorded, a debug
// line sent), on the calling thread and on a second thread that is still
// alive when the library goes. Returns what went wrong, or "".
std::string useLibrary(const LoadedLibrary& library, const Installation& site) {
    auto setRunPath = library.fn(TRELLIS_EXPORTED(SetRunPath));
    auto setListPath = library.fn(TRELLIS_EXPORTED(SetAccountListInfoPath));
    auto intake = library.fn(TRELLIS_EXPORTED(SetSharedMemDataV2));
    auto set = library.fn(TRELLIS_EXPORTED(SetLinkDataItem));
    auto get = library.fn(TRELLIS_EXPORTED(GetLinkDataItem));
    auto encrypt = library.fn(TRELLIS_EXPORTED(Encrypt_KisaSeed));
    auto erase = library.fn(TRELLIS_EXPORTED(SecureErase));
    if (!setRunPath || !setListPath || !intake || !set || !get || !encrypt || !erase)
        return "an export is missing";
    setRunPath(site.dir.path().c_str());
    setListPath(site.dir.at("user/AccountList.ini").c_str());
    if (intake(site.record.data()) != 1) return "intake failed";
    TrellisLinkDataItem item = linkItem("CYCLE_KEY", "value");
    set(&item);
    TrellisLinkDataItem probe = linkItem("CYCLE_KEY");
    if (get(&probe) < 0 || valueOf(probe) != "value") return "link data look-up failed";
    char token[33] = {};
    if (encrypt("1234", token) != 32) return "SEED token failed";
    const std::string missing = site.dir.at("missing.dat");
    if (erase(missing.c_str()) != 0) return "erase of a missing file succeeded";
    return "";
}

TEST(DllLifecycle, LoadCallUnloadLeavesTlsHandlesAndMemoryFlat) {
    // More cycles than Windows has TLS indexes (1,088), so that a single
    // index kept per load cannot go unnoticed.
#ifdef _WIN32
    const long cycles = cyclesToRun(1200);
#else
    const long cycles = cyclesToRun(200);
#endif
    const long warmUp = 20;
    const bool report = std::getenv("TRELLIS_DLL_CYCLES") != nullptr;
    Installation site;
    const std::string path = libraryUnderTest();
    const std::string missing = site.dir.at("missing.dat");

    ProcessResources start;
    for (long cycle = 1; cycle <= cycles; ++cycle) {
        LoadedLibrary library(path);
        ASSERT_TRUE(library.loaded()) << "cycle " << cycle << ": cannot load " << path;
        const std::string trouble = useLibrary(library, site);
        ASSERT_EQ(trouble, "") << "cycle " << cycle;
        // A second thread uses the library and is still alive at the unload.
        Signal used, mayEnd;
        auto get = library.fn(TRELLIS_EXPORTED(GetLinkDataItem));
        auto erase = library.fn(TRELLIS_EXPORTED(SecureErase));
        int32_t found = -2;
        TestThread other([&] {
            TrellisLinkDataItem probe = linkItem("CYCLE_KEY");
            found = get(&probe);
            erase(missing.c_str());
            used.raise();
            mayEnd.wait();
        });
        used.wait();
        library.unload();
        mayEnd.raise();
        other.join();
        ASSERT_GE(found, 0) << "cycle " << cycle;

        if (cycle == warmUp) {
            start = probeResources();
            if (report) std::printf("after %ld cycles: %s\n", cycle, start.text().c_str());
        } else if (report && cycle % 1000 == 0) {
            std::printf("after %ld cycles: %s\n", cycle, probeResources().text().c_str());
            std::fflush(stdout);
        }
    }
    const ProcessResources end = probeResources();
    if (report) std::printf("after %ld cycles: %s\n", cycles, end.text().c_str());
    EXPECT_EQ(end.tlsFree, start.tlsFree) << "TLS indexes kept by unloaded libraries";
    EXPECT_LE(end.handles, start.handles) << "handles kept by unloaded libraries";
    // A few KiB kept per load would be megabytes by now; the allocator's own
    // growth and fragmentation stay well below this.
    if (start.privateBytes >= 0) {
        EXPECT_LE(end.privateBytes - start.privateBytes, int64_t{1} << 20)
            << start.text() << " -> " << end.text();
    }
}

#ifdef _WIN32
// The EncryptDRM of one thread waits for the protection program (a stand-in
// that runs for a second) outside the module lock, when another thread
// unloads the library. The unload waits until the call has ended: its
// thread comes back to the library's code, which must still be there, and
// the call answers as usual.
TEST(DllLifecycle, UnloadWaitsForACallStillRunningOnAnotherThread) {
    Installation site;
    std::filesystem::copy_file(TRELLIS_DRM_SLEEPER, site.dir.at("ZeradODE.exe"));
    LoadedLibrary library(libraryUnderTest());
    ASSERT_TRUE(library.loaded());
    ASSERT_EQ(useLibrary(library, site), "");
    auto drm = library.fn(TRELLIS_EXPORTED(EncryptDRM));
    ASSERT_NE(drm, nullptr);

    int32_t result = -1;
    DWORD returnedAt = 0;
    TestThread caller([&] {
        result = drm("document.pdf");
        returnedAt = ::GetTickCount();
    });
    // The stand-in writes its process id as it starts: the call is then in
    // its wait.
    const DWORD start = ::GetTickCount();
    while (!site.dir.exists("pid") && ::GetTickCount() - start < 20000) ::Sleep(5);
    ASSERT_TRUE(site.dir.exists("pid")) << "the protection program did not start";
    library.unload();
    const DWORD unloadedAt = ::GetTickCount();
    caller.join();
    EXPECT_EQ(result, 0);
    EXPECT_NE(returnedAt, 0u);
    // The unload ended after the call had (both clocks are the same).
    EXPECT_GE(static_cast<int32_t>(unloadedAt - returnedAt), 0);

    // The library loads again afresh.
    LoadedLibrary again(libraryUnderTest());
    ASSERT_TRUE(again.loaded());
    auto get = again.fn(TRELLIS_EXPORTED(GetLinkDataItem));
    TrellisLinkDataItem probe = linkItem("CYCLE_KEY");
    EXPECT_EQ(get(&probe), -1);
    again.unload();
}

// The names the DLL imports, by DLL (upper-cased) and function, read from
// its import table.
std::set<std::string> importedFunctions(const std::string& path) {
    std::set<std::string> names;
    // Mapped as an image without running it, so that nothing of it runs.
    HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    EXPECT_NE(module, nullptr) << path;
    if (module == nullptr) return names;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         dir.Size != 0 && d->Name != 0; ++d) {
        std::string dll = reinterpret_cast<const char*>(base + d->Name);
        for (char& c : dll) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const DWORD lookup = d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk;
        for (auto* t = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + lookup);
             t->u1.AddressOfData != 0; ++t) {
            if (IMAGE_SNAP_BY_ORDINAL32(t->u1.Ordinal)) {
                names.insert(dll + " #" + std::to_string(IMAGE_ORDINAL32(t->u1.Ordinal)));
                continue;
            }
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + t->u1.AddressOfData);
            names.insert(dll + " " + reinterpret_cast<const char*>(byName->Name));
        }
    }
    ::FreeLibrary(module);
    return names;
}

// The import table holds the calls the library makes and those its C and
// C++ runtime need, as listed with their reasons in dll_imports.txt: a new
// import (a runtime that brings calls of its own, a call nobody reviewed)
// fails here until it is listed.
TEST(DllLifecycle, ImportsOnlyTheListedSystemCalls) {
    std::set<std::string> listed;
    std::ifstream in(TRELLIS_SOURCE_DIR "/tests/fixtures/dll_imports.txt");
    ASSERT_TRUE(in) << "cannot read the list";
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        listed.insert(line.substr(0, line.find("  ")));  // a reason may follow two blanks
    }
    const std::set<std::string> imported = importedFunctions(libraryUnderTest());
    ASSERT_FALSE(imported.empty());
    std::string unlisted, unused;
    for (const auto& name : imported)
        if (listed.count(name) == 0) unlisted += "\n  " + name;
    for (const auto& name : listed)
        if (imported.count(name) == 0) unused += "\n  " + name;
    EXPECT_EQ(unlisted, "") << "imported but not listed";
    EXPECT_EQ(unused, "") << "listed but no longer imported";
}
#endif

}  // namespace
}  // namespace trellis::test
