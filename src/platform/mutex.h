// The system's exclusive lock and thread id, for the library's own tables
// (the INI read cache, the started processes) and for the module lock.
//
// Mutex, usable with std::lock_guard: on Windows an SRW lock, because the C++
// run-time the DLL is built with there has no std::mutex, and a lock of the
// system needs no handle, no thread-local storage and nothing freed at
// unload; it starts as a null pointer, so a Mutex can be constant-
// initialised. Elsewhere std::mutex, which is constant-initialised too.
#pragma once

#include <cstdint>
#include <mutex>  // std::lock_guard, on every system

#ifndef _WIN32
#include <pthread.h>
#endif

namespace trellis {

#ifdef _WIN32
class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

private:
    void* lock_ = nullptr;  // an SRWLOCK, which is one pointer
};

// The calling thread's id; never 0 for a thread.
using ThreadId = uint32_t;
ThreadId currentThreadId();
#else
using Mutex = std::mutex;

// The calling thread's id (pthread_self()); never 0 for a thread.
using ThreadId = uintptr_t;
static_assert(sizeof(pthread_t) == sizeof(ThreadId));
inline ThreadId currentThreadId() { return reinterpret_cast<ThreadId>(pthread_self()); }
#endif

}  // namespace trellis
