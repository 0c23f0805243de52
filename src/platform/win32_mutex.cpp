/*
 * Implements the exclusive mutex and the current thread id on Windows, reinterpreting the lock_
 * field as a slim reader/writer lock at each call.
 */
#include "platform/mutex.h"

#include <windows.h>

namespace trellis {

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRW lock is one pointer");
// ThreadId is the same size as DWORD, so the value from GetCurrentThreadId fits without being cut.
static_assert(sizeof(DWORD) == sizeof(ThreadId));

void Mutex::lock() { ::AcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&lock_)); }

bool Mutex::try_lock() {
    return ::TryAcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&lock_)) != 0;
}

void Mutex::unlock() { ::ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&lock_)); }

ThreadId currentThreadId() { return ::GetCurrentThreadId(); }

}  // namespace trellis
