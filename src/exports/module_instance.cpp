// The process-wide module and the unload teardown.
//
// The module and the platform it works over are one object with one owner:
// the platform is built first and destroyed last, so the module never refers
// to a destroyed platform, whether the teardown runs at unload or at exit.
// Creation and teardown happen under the module lock, so the first calls of
// several threads make exactly one module.
#include <stdexcept>
#include <string>

#include "export_support.h"
#include "platform/native_platform.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_runtime.h"
#include "platform/win32_thread_state.h"
#endif

namespace trellis::exports {
namespace {

struct Instance {
    NativePlatform platform;
    Module module{platform};
};

Instance* g_instance = nullptr;
bool g_tornDown = false;

// Drops the module; with the lock held. A thread that is still in long work
// outside the lock (an erase, the wait for the protection program) comes
// back to the module's platform: the module is then left in place,
// unreachable to new calls.
void dropModule() {
    Instance* instance = g_instance;
    g_instance = nullptr;
    g_tornDown = true;
    if (threadsOutsideModuleLock() == 0) delete instance;
}

#ifdef _WIN32
// At process exit the other threads have already been ended, perhaps while
// holding the lock or waiting for it. The lock is then left alone: taking a
// lock that a thread ended in holding would wait for ever, and letting go of
// one that ended threads were waiting for can too (Wine's SRW locks wait for
// the waiters they wake). The module is dropped only when no thread was in
// it; otherwise the system frees the memory.
void teardownAtExit() {
    if (threadsInModule() != 0 || !tryLockModule()) return;
    dropModule();
    unlockModule();
}

// FreeLibrary unmaps the DLL's code as soon as its detach returns, so the
// detach first waits until no other thread is in the module: calls that
// hold the lock or wait for it, and long work outside it, finish normally,
// over the module as it was. Each call's own work is bounded (the longest
// waits, for the protection program or another INI writer, stop after 30
// seconds); a wait far past that can only mean a thread that needs the
// system's loader, which the detach holds, and then the module is left as
// it is rather than freed under it. True when the module went.
constexpr DWORD kUnloadWaitMs = 90000;

bool teardownAtUnload() {
    const DWORD start = ::GetTickCount();
    for (DWORD pause = 0;; pause = pause < 8 ? pause + 1 : 8) {
        lockModule();
        if (threadsInModule() == 1) break;
        unlockModule();
        if (::GetTickCount() - start > kUnloadWaitMs) return false;
        ::Sleep(pause);
    }
    dropModule();
    unlockModule();
    return true;
}
#else
// dlclose and process exit look the same from here: the lock is waited
// for, and the module dropped.
void teardownAtUnload() {
    lockModule();
    dropModule();
    unlockModule();
}
#endif
}  // namespace

Module& module() {
    if (g_instance == nullptr) {
        if (g_tornDown) throw std::logic_error("module torn down");
        g_instance = new Instance;
    }
    return g_instance->module;
}

void reportSwallowed(const char* exportName, const char* reason) noexcept {
    try {
        ModuleLockHold hold;
        if (g_instance == nullptr) return;
        g_instance->platform.debugOutput(std::string("Trellis: ") + exportName +
                                         " failed: " + reason);
    } catch (...) {
        // Nothing is left to report a failure of the report with.
    }
}

}  // namespace trellis::exports

#ifdef _WIN32
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason != DLL_PROCESS_DETACH) return TRUE;
    // A non-null third argument at detach means the process is exiting: its
    // memory and indexes go with it.
    if (reserved != nullptr) {
        trellis::exports::teardownAtExit();
        return TRUE;
    }
    // Unloaded by FreeLibrary: every thread's block and the index that
    // holds them, and what the C++ runtime keeps, go back to the process, so
    // that loading and unloading the DLL again and again uses up nothing.
    if (trellis::exports::teardownAtUnload()) {
        trellis::win32::releaseThreadStates();
        trellis::win32::releaseRuntime();
    }
    return TRUE;
}
#else
__attribute__((destructor)) static void trellisUnload() { trellis::exports::teardownAtUnload(); }
#endif
