// What the library keeps per thread on Windows, without the compiler's
// thread_local: MinGW emulates thread_local with a TLS index that it never
// gives back, so a DLL that used it would lose one of the process's 1,088
// indexes at every unload. Here one fiber-local storage index holds each
// thread's block; the system frees a thread's block when the thread ends,
// and releaseThreadStates frees every block and the index itself when the
// DLL is unloaded, also those of threads that are still alive.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace trellis::win32 {

struct ThreadState {
    // The platform failure last recorded on the thread, and by which platform.
    const Platform* failureOwner = nullptr;
    PlatformFailure failure;
    // The C++ runtime's own thread variables (see win32_runtime.cpp):
    // runtimeSlots[i] is the thread's copy of variable i + 1, or null; each
    // copy comes from std::malloc, the pointer it returned stored just
    // before the copy.
    void** runtimeSlots = nullptr;
    size_t runtimeSlotCount = 0;
    // Every block is on one list, so that an unload can free them all.
    ThreadState* previous = nullptr;
    ThreadState* next = nullptr;
};

// The calling thread's block; null when it has none yet and create is false,
// or when it cannot be made (no index or no memory left).
ThreadState* threadState(bool create);

// Frees the block of every thread and gives the index back. Called at DLL
// unload, when no thread runs the library's code any more; a later call of
// threadState starts afresh.
void releaseThreadStates();

}  // namespace trellis::win32
