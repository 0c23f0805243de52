// What the C++ runtime linked into the DLL (GCC's libstdc++ and libgcc for
// MinGW, in its win32 thread model) would keep after an unload, given back:
// its thread variables, its semaphores and its reserve for exceptions. Each
// load of a DLL that carried the runtime as it comes would keep a TLS index
// (once it had thrown an exception), a semaphore handle and some 18 KiB.
// Linked into the DLL (and the test of its thread variables), with the
// runtime's locks of win32_runtime_locks.cpp.
//
// Thread variables. The runtime keeps a few variables per thread, the
// exception-handling globals among them, and reaches them through
// __emutls_get_address, the entry of GCC's emulated thread-local storage.
// libgcc's own version takes a TLS index that it never frees and ends the
// process with abort() when none is left, so a DLL that carried it would
// lose an index at every unload once it had thrown an exception, and could
// end its host. This definition takes the place of libgcc's: the copies
// live in the thread's block of win32_thread_state.h, freed when the thread
// ends or the DLL is unloaded. Where no block can be had (no memory left), a
// variable falls back to one copy shared by such threads rather than ending
// the process.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/mutex.h"
#include "platform/win32_runtime.h"
#include "platform/win32_thread_state.h"

namespace {

// GCC's descriptor of one emulated thread variable, as its compiler lays it
// out: the size and alignment of the variable, its number (0 until it is
// first used; numbers start at 1), and its initial value (null: zeros).
using Word = uintptr_t;
struct EmulatedVariable {
    Word size;
    Word align;
    std::atomic<Word> number;
    const void* initial;
};
static_assert(sizeof(EmulatedVariable) == 4 * sizeof(void*), "the compiler's layout");

trellis::Mutex g_numbersLock;
Word g_lastNumber = 0;  // with the lock held

Word numberOf(EmulatedVariable* variable) {
    Word number = variable->number.load(std::memory_order_acquire);
    if (number != 0) return number;
    std::lock_guard<trellis::Mutex> hold(g_numbersLock);
    number = variable->number.load(std::memory_order_relaxed);
    if (number == 0) {
        number = ++g_lastNumber;
        variable->number.store(number, std::memory_order_release);
    }
    return number;
}

// A copy of the variable with its initial value, aligned as it asks; the
// pointer that std::free takes back is kept just before it.
void* newCopy(const EmulatedVariable* variable) {
    const size_t align = variable->align > sizeof(void*) ? variable->align : sizeof(void*);
    void* raw = std::malloc(variable->size + align + sizeof(void*));
    if (raw == nullptr) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    void* copy = reinterpret_cast<void*>((start + align - 1) & ~(uintptr_t{align} - 1));
    static_cast<void**>(copy)[-1] = raw;
    if (variable->initial != nullptr)
        std::memcpy(copy, variable->initial, variable->size);
    else
        std::memset(copy, 0, variable->size);
    return copy;
}

// The one copy of each variable for threads that have no block, made from
// a small reserve so that it needs no memory either.
alignas(16) unsigned char g_reserve[256];
size_t g_reserveUsed = 0;  // with the lock held
void* g_shared[16] = {};   // by number - 1, with the lock held

void* sharedCopy(const EmulatedVariable* variable, Word number) {
    std::lock_guard<trellis::Mutex> hold(g_numbersLock);
    if (number <= sizeof g_shared / sizeof g_shared[0] && g_shared[number - 1] != nullptr)
        return g_shared[number - 1];
    const size_t align = variable->align > 16 ? 16 : (variable->align == 0 ? 1 : variable->align);
    size_t at = (g_reserveUsed + align - 1) & ~(align - 1);
    void* copy;
    if (number <= sizeof g_shared / sizeof g_shared[0] && at + variable->size <= sizeof g_reserve) {
        copy = g_reserve + at;
        g_reserveUsed = at + variable->size;
        g_shared[number - 1] = copy;
    } else {
        copy = g_reserve;  // nothing better is left; the runtime's own variables are small
    }
    if (variable->initial != nullptr)
        std::memcpy(copy, variable->initial, variable->size);
    else
        std::memset(copy, 0, variable->size);
    return copy;
}

}  // namespace

extern "C" void* __emutls_get_address(EmulatedVariable* variable) {
    const Word number = numberOf(variable);
    trellis::win32::ThreadState* state = trellis::win32::threadState(true);
    if (state == nullptr) return sharedCopy(variable, number);
    if (number > state->runtimeSlotCount) {
        const size_t count = number + 8;
        void** slots =
            static_cast<void**>(std::realloc(state->runtimeSlots, count * sizeof(void*)));
        if (slots == nullptr) return sharedCopy(variable, number);
        for (size_t i = state->runtimeSlotCount; i < count; ++i) slots[i] = nullptr;
        state->runtimeSlots = slots;
        state->runtimeSlotCount = count;
    }
    void*& slot = state->runtimeSlots[number - 1];
    if (slot == nullptr) {
        slot = newCopy(variable);
        if (slot == nullptr) return sharedCopy(variable, number);
    }
    return slot;
}

// ---- semaphores ------------------------------------------------------------
//
// The runtime's mutexes (the unwinder's table of registered code, the lock
// of guarded static variables) are each made with a semaphore when first
// needed, which nothing closes. The runtime is linked into the DLL
// statically, so its calls of CreateSemaphoreW go through the DLL's own
// import entry: the entry defined here, in place of the one the system's
// import library would give, hands them to the system and notes the handle,
// and releaseRuntime closes them. Nothing else in the library makes
// semaphores.

namespace {

trellis::Mutex g_semaphoresLock;
HANDLE g_semaphores[64];
size_t g_semaphoreCount = 0;  // with the lock held

using CreateSemaphoreWFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR);

HANDLE WINAPI createSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum,
                              LPCWSTR name) {
    // Found without a guarded static: the guard's own lock is made with a
    // semaphore.
    const auto system = reinterpret_cast<CreateSemaphoreWFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CreateSemaphoreW")));
    if (system == nullptr) return nullptr;
    HANDLE made = system(attributes, initial, maximum, name);
    if (made != nullptr) {
        std::lock_guard<trellis::Mutex> hold(g_semaphoresLock);
        if (g_semaphoreCount < sizeof g_semaphores / sizeof g_semaphores[0])
            g_semaphores[g_semaphoreCount++] = made;
    }
    return made;
}

}  // namespace

// The import entry that the runtime's calls go through.
extern "C" CreateSemaphoreWFn const runtimeCreateSemaphoreW asm("__imp__CreateSemaphoreW@16");
extern "C" CreateSemaphoreWFn const runtimeCreateSemaphoreW = createSemaphore;

// ---- giving back ----------------------------------------------------------------

namespace __gnu_cxx {
// libstdc++'s own call that frees the reserve it keeps for throwing
// exceptions when memory runs out.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace trellis::win32 {

void releaseRuntime() {
    __gnu_cxx::__freeres();
    std::lock_guard<Mutex> hold(g_semaphoresLock);
    for (size_t i = 0; i < g_semaphoreCount; ++i) ::CloseHandle(g_semaphores[i]);
    g_semaphoreCount = 0;
}

}  // namespace trellis::win32
