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
#endif

namespace trellis::exports {
namespace {

struct Instance {
    NativePlatform platform;
    Module module{platform};
};

Instance* g_instance = nullptr;
bool g_tornDown = false;

// At process exit on Windows the other threads have already been ended,
// perhaps while holding the lock: then the teardown is skipped rather than
// waiting for ever, and the system frees the memory. A thread that is still
// in long work outside the lock (an erase, the wait for the protection
// program) comes back to the module's platform; the module is then left in
// place, unreachable to new calls.
void teardown(bool processExit) {
    if (processExit) {
        if (!tryLockModule()) return;
    } else {
        lockModule();
    }
    Instance* instance = g_instance;
    g_instance = nullptr;
    g_tornDown = true;
    if (threadsOutsideModuleLock() == 0) delete instance;
    unlockModule();
}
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
    // A non-null third argument at detach means the process is exiting.
    if (reason == DLL_PROCESS_DETACH) trellis::exports::teardown(reserved != nullptr);
    return TRUE;
}
#else
__attribute__((destructor)) static void trellisUnload() { trellis::exports::teardown(false); }
#endif
