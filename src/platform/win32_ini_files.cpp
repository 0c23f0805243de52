// The INI replace protocol of the Win32 backend: how a settings file is read
// with its identity and rewritten while other processes of the client read
// and write it.
//
// Writers of one file, in every process of the session, take a named mutex
// made from the file's full path; the new content goes to a temporary file
// beside the old one, named after the writing process and its start time,
// is flushed and takes the old one's place with MoveFileEx. A file that a
// reader holds open cannot be replaced: after a short wait the content is
// written over the old file in place, as the system's own profile functions
// do. Temporary files whose writer is gone are removed by the next writer.
#include "platform/native_platform.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/cp949.h"
#include "platform/win32_files.h"

namespace trellis {

using namespace win32;

namespace {

// A replacement refused because another program has the file open.
bool busy(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

// Writes bytes over the file at path where it lies: its content becomes
// bytes, its attributes and its identity stay.
bool overwrite(const char* path, const std::string& bytes, Platform& platform) {
    Handle h(openRegular(path, GENERIC_WRITE, kShareAll, &platform, "iniWrite"));
    if (!h.valid()) return false;
    if (!writeAll(h.get(), bytes.data(), bytes.size())) return failed(&platform, "WriteFile");
    if (!::SetEndOfFile(h.get())) return failed(&platform, "SetEndOfFile");
    return ::FlushFileBuffers(h.get()) != 0 || failed(&platform, "FlushFileBuffers");
}

// Nanoseconds since 1970 of a FILETIME (100 ns steps since 1601); times too
// far from 1970 for 64 bits stop at the end.
int64_t nanos(const FILETIME& t) {
    constexpr int64_t kEpoch = 116444736000000000;  // 1970-01-01 in FILETIME steps
    const int64_t steps =
        static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    const int64_t since = steps - kEpoch;
    if (since > INT64_MAX / 100) return INT64_MAX;
    if (since < INT64_MIN / 100) return INT64_MIN;
    return since * 100;
}

// Eight hex digits of a process's start time: with the process id, they
// tell a process from a later one that got the same id.
std::string processTag(const FILETIME& started) {
    uint32_t hash = 2166136261u;  // FNV-1a
    const uint64_t t =
        (static_cast<uint64_t>(started.dwHighDateTime) << 32) | started.dwLowDateTime;
    for (int i = 0; i < 8; ++i) hash = (hash ^ static_cast<uint8_t>(t >> (8 * i))) * 16777619u;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(hash));
    return tag;
}

std::string ownTag() {
    FILETIME created{}, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return processTag(created);
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether name is a temporary file of a writer of the file named base
// (base, '.', the writer's process id, '.', eight hex digits, ".tmp"; names
// compare without regard to case, as the file system does); if so, the
// writer's process id and tag.
bool isTempOf(const std::string& name, const std::string& base, DWORD& pid, std::string& tag) {
    if (name.size() < base.size() + 15 ||
        !cp949::equalsIgnoreCase(name.data(), base.size(), base.data(), base.size()) ||
        name[base.size()] != '.')
        return false;
    size_t i = base.size() + 1;
    const size_t digits = i;
    uint64_t id = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && id <= 0xFFFFFFFFu)
        id = id * 10 + static_cast<uint64_t>(name[i++] - '0');
    if (i == digits || id > 0xFFFFFFFFu || i + 13 != name.size() || name[i] != '.') return false;
    tag = name.substr(i + 1, 8);
    if (!std::all_of(tag.begin(), tag.end(), isHex) ||
        !cp949::equalsIgnoreCase(name.c_str() + i + 9, ".tmp"))
        return false;
    pid = static_cast<DWORD>(id);
    return true;
}

// Whether the process that made a temporary file still runs.
bool writerRuns(DWORD pid, const std::string& tag) {
    if (pid == ::GetCurrentProcessId()) {
        // This process writes the file only while it holds the file's lock,
        // as the caller does now: what it left is left over.
        return false;
    }
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    if (h == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process: gone
    bool runs = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    FILETIME created, exited, kernel, user;
    if (runs && ::GetProcessTimes(h, &created, &exited, &kernel, &user))
        runs = cp949::equalsIgnoreCase(processTag(created).c_str(), tag.c_str());
    ::CloseHandle(h);
    return runs;
}

// Removes the temporary files beside path that writers which died before
// they finished left behind.
void removeLeftovers(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((path + ".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        DWORD pid = 0;
        std::string tag;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !isTempOf(found.cFileName, base, pid, tag) || writerRuns(pid, tag))
            continue;
        ::DeleteFileA((folder + found.cFileName).c_str());
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

}  // namespace

bool NativePlatform::rewriteFile(
    const char* path, bool create,
    const std::function<std::string(const std::string& text, bool existed)>& edit) {
    // Other processes of the client write the same files: a lock between
    // processes keeps the read-modify-writes apart, and the new content
    // replaces the file by a rename, so that a reader never sees half a file.
    PathLock lock(path, "ini", 30000, *this, "iniWrite");
    if (!lock.held()) return false;
    removeLeftovers(path);

    const DWORD attributes = ::GetFileAttributesA(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD error = ::GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        if (!missing) return failed(this, "GetFileAttributesA");
        if (!create) return true;  // nothing to delete from a missing file
    } else if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return refused(this, "iniWrite", "not a regular file");
    } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return refused(this, "iniWrite",
                       "read-only file");  // like the system's own profile functions
    }

    std::string text;
    if (exists) {
        Handle in(openRegular(path, GENERIC_READ, kShareAll, this, "iniWrite"));
        if (!in.valid()) return false;
        if (!readWhole(in.get(), text)) return failed(this, "ReadFile");
    }
    const std::string updated = edit(text, !text.empty());
    if (exists && updated == text) return true;

    // The new content goes to a file of its own beside the old one, with the
    // old one's attributes, is flushed, and takes the old one's place in one
    // step. No directory is ever created.
    const DWORD kept =
        exists ? attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)
               : 0;
    // The name tells which process made the file (see removeLeftovers);
    // this process has no other temporary file of path now.
    static const std::string tag = ownTag();
    const std::string tmp =
        std::string(path) + "." + std::to_string(::GetCurrentProcessId()) + "." + tag + ".tmp";
    Handle out(::CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) return failed(this, "CreateFileA");
    bool written = true;
    if (!writeAll(out.get(), updated.data(), updated.size()))
        written = failed(this, "WriteFile");
    else if (!::FlushFileBuffers(out.get()))
        written = failed(this, "FlushFileBuffers");
    out.reset();
    if (!written) {
        ::DeleteFileA(tmp.c_str());
        return false;
    }

    // A file that another program has open cannot be replaced (whatever
    // sharing it allowed). Readers hold it only briefly: try again for a
    // while; then write the content over the old file where it lies, as
    // the system's own profile functions always do.
    DWORD error = ERROR_SUCCESS;
    const DWORD start = ::GetTickCount();
    for (unsigned attempt = 0;; ++attempt) {
        if (::MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        error = ::GetLastError();
        if (!exists || !busy(error) || ::GetTickCount() - start >= 500) break;
        ::Sleep(attempt < 50 ? 1 : 10);
    }
    ::DeleteFileA(tmp.c_str());
    if (exists && busy(error)) return overwrite(path, updated, *this);
    recordFailure(PlatformFailure::ofWindows("MoveFileExA", error));
    return false;
}

// ---- file stamps -----------------------------------------------------------
//
// A file kept parsed is checked on every look-up, so the check must cost
// little: opening a file is the most expensive thing a file system does,
// more so under the scanners of a trading PC. The check opens nothing and
// waits for nothing: one attribute query by path (the system call that
// GetFileAttributesExW makes) gives the file's size, attributes, creation
// time, last write time and change time. The change time is the file
// system's own record of the last change to the file, its data, its
// attributes, its times or its name: it moves when a program writes the
// file and puts its write time back, and when another file is renamed to
// its name, even one whose size and write time are the old one's and
// whose creation time the file system's tunnelling carried over. (FAT
// keeps no change time, and there such a replacement goes unseen.) A file
// written within the last seconds before a read is not kept at all (see
// ini_platform.cpp), so a rewrite within one step of the write clock is
// still seen.

extern "C" NTSTATUS NTAPI NtQueryFullAttributesFile(POBJECT_ATTRIBUTES attributes,
                                                    PFILE_NETWORK_OPEN_INFORMATION info);

namespace {

int64_t nanos(const LARGE_INTEGER& t) {
    FILETIME f;
    f.dwLowDateTime = t.LowPart;
    f.dwHighDateTime = static_cast<DWORD>(t.HighPart);
    return nanos(f);
}

// The system's own name of a path (as the path calls of the Win32 API make
// it): the full path behind "\??\", a share's behind "\??\UNC\". False
// for a device ("\\.\", or a reserved name such as NUL) or a path the
// system cannot complete.
bool ntPath(const std::wstring& path, std::wstring& nt) {
    DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    std::wstring full(n, L'\0');
    n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return false;
    full.resize(n);
    if (full.compare(0, 4, L"\\\\?\\") == 0)
        nt = L"\\??\\" + full.substr(4);
    else if (full.compare(0, 4, L"\\\\.\\") == 0)
        return false;
    else if (full.compare(0, 2, L"\\\\") == 0)
        nt = L"\\??\\UNC\\" + full.substr(2);
    else
        nt = L"\\??\\" + full;
    return nt.size() * sizeof(wchar_t) < 0xFFFF;  // a UNICODE_STRING's most
}

// The stamp of the regular file at path.
bool attributeStamp(const std::wstring& path, IniPlatform::FileStamp& stamp) {
    std::wstring nt;
    if (!ntPath(path, nt)) return false;
    UNICODE_STRING name;
    name.Buffer = nt.data();
    name.Length = static_cast<USHORT>(nt.size() * sizeof(wchar_t));
    name.MaximumLength = name.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    FILE_NETWORK_OPEN_INFORMATION info;
    if (NtQueryFullAttributesFile(&attributes, &info) < 0) return false;
    if ((info.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    stamp.volume = static_cast<uint64_t>(info.CreationTime.QuadPart);
    stamp.index = info.FileAttributes;
    stamp.size = info.EndOfFile.QuadPart;
    stamp.modified = nanos(info.LastWriteTime);
    stamp.changed = nanos(info.ChangeTime);
    return true;
}

}  // namespace

std::vector<NativePlatform::IniTemporaryFile> NativePlatform::iniTemporaryFiles(const char* path) {
    std::vector<IniTemporaryFile> found;
    if (path == nullptr) return found;
    const std::string file = path;
    const size_t cut = file.find_last_of("\\/");
    const std::string base = cut == std::string::npos ? file : file.substr(cut + 1);
    WIN32_FIND_DATAA entry;
    HANDLE search = ::FindFirstFileA((file + ".*.tmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        DWORD pid = 0;
        std::string tag;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !isTempOf(entry.cFileName, base, pid, tag))
            continue;
        IniTemporaryFile t;
        t.name = entry.cFileName;
        t.writer = pid;
        t.writerGone = !writerRuns(pid, tag);
        found.push_back(t);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return found;
}

bool NativePlatform::fileStamp(const char* path, FileStamp& stamp) {
    if (path == nullptr) return false;
    const std::wstring widePath = wide(path);
    if (widePath.empty()) return false;
    return attributeStamp(widePath, stamp);
}

bool NativePlatform::readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) {
    if (path == nullptr) return false;
    const std::wstring widePath = wide(path);
    if (widePath.empty()) return false;
    // The stamp is taken before the content: a change after it shows in the
    // next stamp, so the content read is never kept past a change.
    if (!attributeStamp(widePath, stamp)) return false;
    Handle h(openRegular(path, GENERIC_READ, kShareAll));
    return h.valid() && readWhole(h.get(), bytes);
}

int64_t NativePlatform::fileTimeNow() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return nanos(now);
}

}  // namespace trellis
