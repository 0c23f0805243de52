#include "platform/win32_thread_state.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/mutex.h"

namespace trellis::win32 {
namespace {

// The index and the list of blocks, both under one lock. The index is made
// on first use (a test program has no DllMain to make it in).
#if defined(__clang__)
[[clang::require_constant_initialization]]
#elif defined(__GNUC__)
__constinit
#endif
Mutex g_lock;
std::atomic<DWORD> g_index{FLS_OUT_OF_INDEXES};  // written with the lock held
ThreadState* g_first = nullptr;

void freeBlock(ThreadState* state) {
    if (state->runtimeSlots != nullptr) {
        for (size_t i = 0; i < state->runtimeSlotCount; ++i)
            if (state->runtimeSlots[i] != nullptr)
                std::free(static_cast<void**>(state->runtimeSlots[i])[-1]);
        std::free(state->runtimeSlots);
    }
    delete state;
}

// Takes a block off the list; with the lock held.
void unlink(ThreadState* state) {
    if (state->previous != nullptr)
        state->previous->next = state->next;
    else
        g_first = state->next;
    if (state->next != nullptr) state->next->previous = state->previous;
}

// Called by the system for a thread's block when the thread ends and, for
// every thread's block, when the index is freed. The lock is only tried: at
// process exit the system also calls it for the exiting thread after it has
// ended every other thread, one of which may have held the lock. A block
// not freed here stays on the list for releaseThreadStates.
void WINAPI release(void* block) {
    if (block == nullptr) return;
    auto* state = static_cast<ThreadState*>(block);
    for (int attempt = 0;; ++attempt) {
        if (g_lock.try_lock()) break;
        if (attempt == 100) return;
        ::Sleep(0);
    }
    unlink(state);
    g_lock.unlock();
    freeBlock(state);
}

DWORD makeIndex() {
    std::lock_guard<Mutex> hold(g_lock);
    if (g_index.load() == FLS_OUT_OF_INDEXES) g_index.store(::FlsAlloc(release));
    return g_index.load();
}

}  // namespace

ThreadState* threadState(bool create) {
    // Reading a block must not change the thread's last error, which a
    // caller may be about to read.
    const DWORD error = ::GetLastError();
    DWORD i = g_index.load();
    ThreadState* state = nullptr;
    if (i != FLS_OUT_OF_INDEXES) state = static_cast<ThreadState*>(::FlsGetValue(i));
    if (state == nullptr && create) {
        if (i == FLS_OUT_OF_INDEXES) i = makeIndex();
        state = i == FLS_OUT_OF_INDEXES ? nullptr : new (std::nothrow) ThreadState;
        if (state != nullptr) {
            {
                std::lock_guard<Mutex> hold(g_lock);
                state->next = g_first;
                if (g_first != nullptr) g_first->previous = state;
                g_first = state;
            }
            if (!::FlsSetValue(i, state)) {
                release(state);
                state = nullptr;
            }
        }
    }
    ::SetLastError(error);
    return state;
}

void releaseThreadStates() {
    DWORD i;
    {
        std::lock_guard<Mutex> hold(g_lock);
        i = g_index.exchange(FLS_OUT_OF_INDEXES);
    }
    // Freeing the index hands every thread's block to release; what it
    // leaves (a system that does not) goes here.
    if (i != FLS_OUT_OF_INDEXES) ::FlsFree(i);
    for (;;) {
        ThreadState* state;
        {
            std::lock_guard<Mutex> hold(g_lock);
            state = g_first;
            if (state == nullptr) break;
            unlink(state);
        }
        freeBlock(state);
    }
}

}  // namespace trellis::win32
