// The process-wide module and the unload teardown.
#include "export_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace trellis::exports {
namespace {
Module* g_module = nullptr;

void teardown() {
    delete g_module;
    g_module = nullptr;
}
}  // namespace

Module& module() {
    if (g_module == nullptr) g_module = new Module(defaultPlatform());
    return *g_module;
}

}  // namespace trellis::exports

#ifdef _WIN32
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) trellis::exports::teardown();
    return TRUE;
}
#else
__attribute__((destructor)) static void trellisUnload() { trellis::exports::teardown(); }
#endif
