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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/cp949.h"
#include "platform/win32_files.h"

namespace trellis {

using namespace win32;

namespace {

// The lock that keeps the writers of one file apart, in every process of
// the session: a named mutex whose name is made from the file's full path,
// upper-cased, since the file system ignores case. A byte-range lock on the
// file itself would not do: Windows enforces it against every reader, and
// the handle that holds it would keep the file from being replaced.
class WriterLock {
public:
    WriterLock(const char* path, Platform& platform) {
        char full[MAX_PATH * 4];
        DWORD n = ::GetFullPathNameA(path, sizeof full, full, nullptr);
        if (n == 0) failed(&platform, "GetFullPathNameA");
        if (n >= sizeof full) refused(&platform, "iniWrite", "path too long");
        if (n == 0 || n >= sizeof full) return;
        std::string name(full, n);
        for (char& c : name)
            if (c == '/') c = '\\';
        cp949::toUpper(&name[0], name.size());
        uint64_t hash = 14695981039346656037ull;  // FNV-1a: mutex names are short
        for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
        char mutexName[64];
        std::snprintf(mutexName, sizeof mutexName, "Local\\trellis-ini-%016llx",
                      static_cast<unsigned long long>(hash));
        mutex_ = ::CreateMutexA(nullptr, FALSE, mutexName);
        if (mutex_ == nullptr) {
            failed(&platform, "CreateMutexA");
            return;
        }
        // An abandoned mutex is ours too: its holder ended, and the file it
        // wrote was replaced whole or not at all. A writer that holds the
        // lock far longer than any write takes is not waited for.
        const DWORD r = ::WaitForSingleObject(mutex_, 30000);
        held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
        if (r == WAIT_FAILED)
            failed(&platform, "WaitForSingleObject");
        else if (!held_)
            refused(&platform, "iniWrite", "another writer held the file too long");
    }
    ~WriterLock() {
        if (held_) ::ReleaseMutex(mutex_);
        if (mutex_ != nullptr) ::CloseHandle(mutex_);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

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

// The stamp of an open file: volume, file index, size and last write time,
// and the change time where the file system keeps one (0 elsewhere), which
// moves even when a program puts the last write time back.
bool stampOf(HANDLE h, IniPlatform::FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info)) return false;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size =
        static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    stamp.modified = nanos(info.ftLastWriteTime);
    FILE_BASIC_INFO basic;
    stamp.changed = ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)
                        ? basic.ChangeTime.QuadPart
                        : 0;
    return true;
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
    WriterLock lock(path, *this);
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
    Handle h(openRegular(path, FILE_READ_ATTRIBUTES, kShareAll));
    return h.valid() && stampOf(h.get(), stamp);
}

bool NativePlatform::readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) {
    if (path == nullptr) return false;
    Handle h(openRegular(path, GENERIC_READ, kShareAll));
    return h.valid() && stampOf(h.get(), stamp) && readWhole(h.get(), bytes);
}

int64_t NativePlatform::fileTimeNow() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return nanos(now);
}

}  // namespace trellis
