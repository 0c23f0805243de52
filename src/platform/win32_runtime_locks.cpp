// The C++ runtime's locks in the Windows DLL, in place of those of GCC's
// thread layer for MinGW (libgcc's gthr-win32), which would bring into the
// DLL calls of the system that the library never makes (TLS slots among
// them) and semaphores of their own: the locks of guarded static variables,
// and the mutex of libstdc++'s reserve for exceptions. Linked into the DLL
// only (see win32_runtime.cpp for the rest of the runtime given back).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// ---- guarded static variables ------------------------------------------------
//
// A static variable with a dynamic initialiser is made once, by the first
// thread that reaches it, through the C++ ABI's __cxa_guard_acquire,
// __cxa_guard_release and __cxa_guard_abort. libstdc++'s versions would
// bring its thread layer for MinGW into the DLL, with calls of the system
// that the library never makes (TLS slots, among them) and a semaphore of
// their own. These take their place: one lock, made recursive by keeping its
// owner's thread id (an initialiser may reach another static), held while a
// variable is made. The guard's first byte is set once the variable is made,
// as the compiler reads it.

namespace {

struct GuardLock {
    SRWLOCK lock = SRWLOCK_INIT;
    std::atomic<DWORD> owner{0};
    unsigned depth = 0;  // changed by the owner only
};
#if defined(__clang__)
[[clang::require_constant_initialization]]
#elif defined(__GNUC__)
__constinit
#endif
GuardLock g_guards;

void lockGuards() {
    const DWORD me = ::GetCurrentThreadId();
    if (g_guards.owner.load(std::memory_order_relaxed) != me) {
        ::AcquireSRWLockExclusive(&g_guards.lock);
        g_guards.owner.store(me, std::memory_order_relaxed);
    }
    ++g_guards.depth;
}

void unlockGuards() {
    if (--g_guards.depth != 0) return;
    g_guards.owner.store(0, std::memory_order_relaxed);
    ::ReleaseSRWLockExclusive(&g_guards.lock);
}

std::atomic<unsigned char>& madeFlag(void* guard) {
    static_assert(sizeof(std::atomic<unsigned char>) == 1);
    return *reinterpret_cast<std::atomic<unsigned char>*>(guard);
}

}  // namespace

extern "C" int __cxa_guard_acquire(uint64_t* guard) {
    if (madeFlag(guard).load(std::memory_order_acquire) != 0) return 0;
    lockGuards();
    if (madeFlag(guard).load(std::memory_order_relaxed) != 0) {
        unlockGuards();
        return 0;
    }
    return 1;  // the caller makes the variable, with the lock held
}

extern "C" void __cxa_guard_release(uint64_t* guard) {
    madeFlag(guard).store(1, std::memory_order_release);
    unlockGuards();
}

extern "C" void __cxa_guard_abort(uint64_t*) { unlockGuards(); }

// ---- the runtime's own mutexes ---------------------------------------------------
//
// libstdc++'s reserve for exceptions is guarded by a mutex of GCC's thread
// layer for MinGW, whose functions come with TLS and semaphore calls the
// library never makes. These four take their place, with an SRW lock kept
// in the mutex's handle slot (a null pointer is a free SRW lock): the
// layout is GCC's { long counter; void* sema; }.

// The declarations come with libstdc++'s headers (bits/gthr-default.h).
using RuntimeMutex = __gthread_mutex_t;
static_assert(sizeof(SRWLOCK) == sizeof(RuntimeMutex::sema), "an SRW lock fits the handle slot");

namespace {
SRWLOCK* srwOf(RuntimeMutex* m) { return reinterpret_cast<SRWLOCK*>(&m->sema); }
}  // namespace

extern "C" void __gthr_win32_mutex_init_function(RuntimeMutex* m) {
    m->counter = -1;
    m->sema = nullptr;
}

extern "C" void __gthr_win32_mutex_destroy(RuntimeMutex*) {}

extern "C" int __gthr_win32_mutex_lock(RuntimeMutex* m) {
    ::AcquireSRWLockExclusive(srwOf(m));
    return 0;
}

extern "C" int __gthr_win32_mutex_unlock(RuntimeMutex* m) {
    ::ReleaseSRWLockExclusive(srwOf(m));
    return 0;
}
