// The stack protector's run-time part on Windows: the guard value that every
// checked stack frame carries, and what happens when a frame finds it
// overwritten.
//
// GCC's libssp would serve here too, but it ends the process through the C
// runtime's _exit after writing to a console that a DLL's host may not have,
// and seeds the guard through advapi32's crypto provider. This is what
// Microsoft's compilers do for /GS instead: the guard is mixed from values
// that differ per process and per start, before any of the library's code
// runs, and a frame whose guard was overwritten ends the process at once
// through the system's fail-fast path (with an error report), since its
// return address can no longer be trusted. Nothing else in the library ends
// its host.
#include <windows.h>

#include <cstdint>

extern "C" {

// Never zero, so that a frame written over with zeros is caught even before
// the guard is mixed.
uintptr_t __stack_chk_guard = 0xBB40E64Eu;

[[noreturn]] void __stack_chk_fail(void) {
    ::OutputDebugStringA("Trellis: a stack frame was overwritten; ending the process");
    constexpr DWORD kFastFailAvailable = 23;          // PF_FASTFAIL_AVAILABLE
    constexpr unsigned kStackCookieCheckFailure = 2;  // FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
    if (::IsProcessorFeaturePresent(kFastFailAvailable))
        __asm__ volatile("int $0x29" : : "c"(kStackCookieCheckFailure));
    ::TerminateProcess(::GetCurrentProcess(), 0xC0000409u);  // STATUS_STACK_BUFFER_OVERRUN
    for (;;) {
    }
}

}  // extern "C"

namespace {

// Runs as the first constructor of the module that links it, while no frame
// of the library's code is live: a frame that began with the old guard and
// ended with the new one would be taken for overwritten.
__attribute__((constructor(101), no_stack_protector)) void mixStackGuard() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    uint64_t mixed = (static_cast<uint64_t>(now.dwHighDateTime) << 32) ^ now.dwLowDateTime;
    mixed ^= static_cast<uint64_t>(::GetCurrentProcessId()) << 16;
    mixed ^= ::GetCurrentThreadId();
    mixed ^= ::GetTickCount();
    mixed ^= static_cast<uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull;
    mixed ^= reinterpret_cast<uintptr_t>(&mixed);  // where the stack lies, which ASLR moves
    uintptr_t guard = static_cast<uintptr_t>(mixed ^ (mixed >> 32));
    if (guard == 0) guard = 0xBB40E64Eu;
    __stack_chk_guard = guard;
}

}  // namespace
