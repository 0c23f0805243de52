// A plain exclusive lock for the library's own tables (the INI read cache,
// the started processes), usable with std::lock_guard. On Windows an SRW
// lock: the C++ runtime the DLL is built with there has no std::mutex, and a
// lock of the system needs no handle, no thread-local storage and nothing
// freed at unload; it starts as a null pointer, so a Mutex can be constant-
// initialised. Elsewhere std::mutex.
#pragma once

#include <mutex>  // std::lock_guard, on every system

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
#else
using Mutex = std::mutex;
#endif

}  // namespace trellis
