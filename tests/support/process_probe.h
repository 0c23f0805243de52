// What a process holds of the system's limited resources, for tests that load
// and unload the library many times: TLS indexes left (Windows), open handles
// or file descriptors, and committed private memory.
#pragma once

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <dirent.h>
#endif

namespace trellis::test {

struct ProcessResources {
    long tlsFree = -1;          // TLS indexes a TlsAlloc could still have (-1: no such thing)
    long handles = -1;          // open handles, or open file descriptors
    int64_t privateBytes = -1;  // committed private memory (-1: not measured)

    std::string text() const {
        return "TLS free " + std::to_string(tlsFree) + ", handles " + std::to_string(handles) +
               ", private KiB " + std::to_string(privateBytes / 1024);
    }
};

#ifdef _WIN32
// TLS indexes left: taken one by one until none is left, then all given back.
inline long freeTlsIndexes() {
    static DWORD taken[4096];
    long n = 0;
    while (n < 4096) {
        const DWORD index = ::TlsAlloc();
        if (index == TLS_OUT_OF_INDEXES) break;
        taken[n++] = index;
    }
    for (long i = 0; i < n; ++i) ::TlsFree(taken[i]);
    return n;
}

// Open handles. Wine answers GetProcessHandleCount with 0: there the handle
// values are tried one by one (handles are multiples of 4, the lowest free
// one given out first).
inline long openHandles() {
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0)
        return static_cast<long>(count);
    long n = 0;
    DWORD flags;
    for (uintptr_t value = 4; value < 4 * 16384; value += 4)
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++n;
    return n;
}

// Committed private memory: the system's figure where it gives one (Wine
// answers 0), else the committed private regions of the address space.
inline int64_t privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (::K32GetProcessMemoryInfo(::GetCurrentProcess(),
                                  reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                  sizeof counters) &&
        counters.PrivateUsage > 0)
        return static_cast<int64_t>(counters.PrivateUsage);
    int64_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = nullptr; ::VirtualQuery(at, &info, sizeof info) == sizeof info;) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += static_cast<int64_t>(info.RegionSize);
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

inline ProcessResources probeResources() {
    ProcessResources r;
    r.tlsFree = freeTlsIndexes();
    r.handles = openHandles();
    r.privateBytes = privateBytes();
    return r;
}
#else
inline ProcessResources probeResources() {
    ProcessResources r;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        r.handles = 0;
        while (::readdir(fds) != nullptr) ++r.handles;
        ::closedir(fds);
    }
    return r;
}
#endif

}  // namespace trellis::test
