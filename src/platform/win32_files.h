// File helpers of the Win32 backend, shared by its system calls
// (win32_platform.cpp) and its INI replace protocol (win32_ini_files.cpp).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mutex.h"
#include "platform/platform.h"

namespace trellis::win32 {

// A handle closed when it goes.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (valid()) ::CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Records GetLastError's reason for the system call that just failed, when
// there is a platform to keep it; false, for a failure path to return.
bool failed(Platform* platform, const char* call);

// ReadFile to the end of the file; false with the last error set on failure.
bool readWhole(HANDLE h, std::string& bytes);

// WriteFile of all n bytes; false with the last error set on failure.
bool writeAll(HANDLE h, const void* data, size_t n);

// A regular file on a disk: not a folder, a device, a pipe or a console.
bool isRegularFile(HANDLE h);

// Opens an existing regular file with the given access and sharing;
// INVALID_HANDLE_VALUE for anything else. Devices and folders are refused by
// their attributes before the open, since opening a device can have effects
// of its own, and the open handle is checked again. A failure's reason goes
// to platform, when given, a refusal under the name of the caller.
HANDLE openRegular(const char* path, DWORD access, DWORD share, Platform* platform = nullptr,
                   const char* caller = "open");

// A lock on a file's path shared by every process of the session, for the
// writers of that file: a named mutex whose name is made from the kind of
// writing ("ini", "append") and the file's full path, upper-cased, since the
// file system ignores case. A byte-range lock on the file itself would not
// do: Windows enforces it against every reader, and the handle that holds it
// would keep the file from being replaced. A holder that ended without
// letting go leaves the lock to the next; a holder that keeps it past waitMs
// is not waited for (held() is then false, the reason recorded under the
// name of the caller).
class PathLock {
public:
    PathLock(const char* path, const char* kind, DWORD waitMs, Platform& platform,
             const char* caller);
    ~PathLock();
    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// Text of the ANSI code page (CP949 on the client's PCs) as UTF-16, and back.
std::wstring wide(const char* text);
std::string narrow(const wchar_t* text, size_t length);

}  // namespace trellis::win32
