#include "platform/native_platform.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp949.h"

namespace trellis {
namespace {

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
bool failed(Platform* platform, const char* call) {
    const DWORD code = ::GetLastError();
    if (platform != nullptr) platform->recordFailure(PlatformFailure::ofWindows(call, code));
    return false;
}

// ReadFile to the end of the file; false with the last error set on failure.
bool readWhole(HANDLE h, std::string& bytes) {
    bytes.clear();
    char buf[8192];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) return false;
        if (n == 0) return true;
        bytes.append(buf, n);
    }
}

// WriteFile of all n bytes; false with the last error set on failure.
bool writeAll(HANDLE h, const void* data, size_t n) {
    auto p = static_cast<const char*>(data);
    while (n > 0) {
        const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
        DWORD written = 0;
        if (!::WriteFile(h, p, chunk, &written, nullptr)) return false;
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        p += written;
        n -= written;
    }
    return true;
}

// A regular file on a disk: not a folder, a device, a pipe or a console.
bool isRegularFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Opens an existing regular file with the given access and sharing;
// INVALID_HANDLE_VALUE for anything else. Devices and folders are refused by
// their attributes before the open, since opening a device can have effects
// of its own, and the open handle is checked again. A failure's reason goes
// to platform, when given, a refusal under the name of the caller.
HANDLE openRegular(const char* path, DWORD access, DWORD share, Platform* platform = nullptr,
                   const char* caller = "open") {
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        failed(platform, "GetFileAttributesA");
        return INVALID_HANDLE_VALUE;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        refused(platform, caller, "not a regular file");
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h =
        ::CreateFileA(path, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        failed(platform, "CreateFileA");
        return h;
    }
    if (!isRegularFile(h)) {
        refused(platform, caller, "not a regular file");
        ::CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// An open file whose failures are recorded by the platform that opened it.
class Win32File : public File {
public:
    Win32File(HANDLE h, Platform& owner) : h_(h), owner_(owner) {}
    int64_t size() override {
        LARGE_INTEGER s;
        if (::GetFileSizeEx(h_.get(), &s)) return static_cast<int64_t>(s.QuadPart);
        failed(&owner_, "GetFileSizeEx");
        return -1;
    }
    bool seek(int64_t offset) override {
        if (offset < 0) return refused(&owner_, "File::seek", "offset out of range");
        LARGE_INTEGER to;
        to.QuadPart = offset;
        return ::SetFilePointerEx(h_.get(), to, nullptr, FILE_BEGIN) != 0 ||
               failed(&owner_, "SetFilePointerEx");
    }
    bool write(const void* data, size_t n) override {
        return writeAll(h_.get(), data, n) || failed(&owner_, "WriteFile");
    }
    bool flush() override {
        return ::FlushFileBuffers(h_.get()) != 0 || failed(&owner_, "FlushFileBuffers");
    }

private:
    Handle h_;
    Platform& owner_;
};

}  // namespace

// ---- INI files -------------------------------------------------------------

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
bool stampOf(HANDLE h, ProfilePlatform::FileStamp& stamp) {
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

// ---- clock -----------------------------------------------------------------

uint32_t NativePlatform::tickCount() { return ::GetTickCount(); }

bool NativePlatform::localTime(std::tm& out) {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    out = std::tm{};
    out.tm_year = st.wYear - 1900;
    out.tm_mon = st.wMonth - 1;
    out.tm_mday = st.wDay;
    out.tm_hour = st.wHour;
    out.tm_min = st.wMinute;
    out.tm_sec = st.wSecond;
    out.tm_wday = st.wDayOfWeek;
    static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int y = st.wYear;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    out.tm_yday = kDaysBefore[(st.wMonth - 1) % 12] + st.wDay - 1 + (leap && st.wMonth > 2 ? 1 : 0);
    out.tm_isdst = -1;
    return st.wYear >= 1900 && st.wMonth >= 1 && st.wMonth <= 12;
}

// ---- environment -----------------------------------------------------------

namespace {

// Text of the ANSI code page as UTF-16 and back. The environment is kept in
// UTF-16; its ANSI functions are not used, since Wine's count the
// characters of a double-byte value rather than its bytes and cut it short.
std::wstring wide(const char* text) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string narrow(const wchar_t* text, size_t length) {
    if (length == 0) return std::string();
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace

bool NativePlatform::getEnv(const char* name, std::string& value) {
    if (name == nullptr) return false;
    const std::wstring wideName = wide(name);
    std::vector<wchar_t> buf(256);
    for (;;) {
        // An empty value and a missing variable both give 0: only the
        // error tells them apart.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n =
            ::GetEnvironmentVariableW(wideName.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
            value.clear();
            return true;
        }
        if (n < buf.size()) {
            value = narrow(buf.data(), n);
            return true;
        }
        buf.resize(n);  // n counts the terminator when the value did not fit
    }
}

bool NativePlatform::setEnv(const char* name, const char* value) {
    if (name == nullptr) return refused(this, "setEnv", "no name");
    const std::wstring wideName = wide(name);
    const BOOL set = value == nullptr
                         ? ::SetEnvironmentVariableW(wideName.c_str(), nullptr)
                         : ::SetEnvironmentVariableW(wideName.c_str(), wide(value).c_str());
    return set != 0 || failed(this, "SetEnvironmentVariableW");
}

// ---- module path -------------------------------------------------------------

std::string NativePlatform::modulePath() {
    // The answer is cut to the buffer without saying so but by filling it:
    // retry with more room until the whole path fits.
    for (DWORD room = MAX_PATH; room <= 32768 * 2; room *= 2) {
        std::vector<char> buf(room);
        const DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), room);
        if (n == 0) {
            failed(this, "GetModuleFileNameA");
            return std::string();
        }
        if (n < room) return std::string(buf.data(), n);
    }
    return std::string();
}

// ---- debug output ------------------------------------------------------------

void NativePlatform::debugOutput(const std::string& message) {
    ::OutputDebugStringA(message.c_str());
    // The process's own environment decides, not an override of getEnv.
    std::string target;
    if (!NativePlatform::getEnv("TRELLIS_DEBUG_OUTPUT", target) || target.empty()) return;
    const std::string line = message + "\n";
    if (target == "stderr") {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        return;
    }
    // The line often tells of a failure whose reason is still to be read.
    const PlatformFailure kept = lastFailure();
    if (!appendToFile(target.c_str(), line)) recordFailure(kept);
}

// ---- libraries -----------------------------------------------------------------

void* NativePlatform::loadLibrary(const char* path) {
    if (path == nullptr) return nullptr;
    void* library = reinterpret_cast<void*>(::LoadLibraryA(path));
    if (library == nullptr) failed(this, "LoadLibraryA");
    return library;
}

void* NativePlatform::libraryFunction(void* library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    void* function = reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
    if (function == nullptr) failed(this, "GetProcAddress");
    return function;
}

void NativePlatform::freeLibrary(void* library) {
    if (library != nullptr) ::FreeLibrary(static_cast<HMODULE>(library));
}

// ---- processes -----------------------------------------------------------------

std::vector<std::string> NativePlatform::processNames() {
    std::vector<std::string> names;
    Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) {
        failed(this, "CreateToolhelp32Snapshot");
        return names;
    }
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot.get(), &entry); more;
         more = ::Process32Next(snapshot.get(), &entry)) {
        entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';
        if (entry.szExeFile[0] != '\0') names.emplace_back(entry.szExeFile);
    }
    return names;
}

namespace {

// One part of a command line, quoted when it holds a blank, a tab or a
// double quote (or is empty): inside the quotes a double quote is escaped
// with a backslash, and the backslashes before a double quote or the closing
// quote are doubled, which CommandLineToArgvW and the C runtime undo.
std::string quoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

}  // namespace

std::string commandLine(const std::string& program, const std::vector<std::string>& args) {
    // The program name is split by simpler rules (quotes only, no escapes),
    // and a file name cannot hold a double quote: plain quotes do.
    std::string line =
        program.find_first_of(" \t") == std::string::npos ? program : "\"" + program + "\"";
    for (const auto& a : args) line += " " + quoteArgument(a);
    return line;
}

int64_t NativePlatform::startProcess(const std::string& program,
                                     const std::vector<std::string>& args) {
    reapProcesses();
    std::string line = commandLine(program, args);
    std::vector<char> mutableLine(line.begin(), line.end());
    mutableLine.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // No handle of this process is passed on; the caller's environment and
    // folder, normal priority, default start-up settings.
    if (!::CreateProcessA(program.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &info)) {
        failed(this, "CreateProcessA");
        return 0;
    }
    ::CloseHandle(info.hThread);
    const int64_t id = info.dwProcessId;
    std::lock_guard<std::mutex> hold(childrenMutex_);
    children_[id] = info.hProcess;
    return id;
}

bool NativePlatform::waitProcess(int64_t handle, uint32_t timeoutMs) {
    HANDLE process;
    {
        // One waiter per process; while it waits, reaping leaves its handle open.
        std::lock_guard<std::mutex> hold(childrenMutex_);
        auto it = children_.find(handle);
        if (it == children_.end() || !waiting_.insert(handle).second) return false;
        process = it->second;
    }
    const bool ended = ::WaitForSingleObject(process, timeoutMs) != WAIT_TIMEOUT;
    std::lock_guard<std::mutex> hold(childrenMutex_);
    waiting_.erase(handle);
    if (ended) {
        ::CloseHandle(process);
        children_.erase(handle);
    }
    return ended;
}

void NativePlatform::reapProcesses() {
    std::lock_guard<std::mutex> hold(childrenMutex_);
    for (auto it = children_.begin(); it != children_.end();) {
        if (waiting_.count(it->first) == 0 &&
            ::WaitForSingleObject(it->second, 0) != WAIT_TIMEOUT) {
            ::CloseHandle(it->second);
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
}

NativePlatform::~NativePlatform() {
    // Closing the handle of a program still running leaves it running.
    for (auto& child : children_) ::CloseHandle(child.second);
}

// ---- files -----------------------------------------------------------------

std::unique_ptr<File> NativePlatform::openExclusive(const char* path) {
    if (path == nullptr) {
        refused(this, "openExclusive", "no path");
        return nullptr;
    }
    // Share mode 0: no other opener, before or after, while the file is held.
    // A read-only file is refused by its attribute, which the system does
    // not always enforce against a privileged user (Wine run as root).
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        refused(this, "openExclusive", "read-only file");
        return nullptr;
    }
    HANDLE h = openRegular(path, GENERIC_READ | GENERIC_WRITE, 0, this, "openExclusive");
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32File>(h, *this);
}

bool NativePlatform::deleteFile(const char* path) {
    if (path == nullptr) return refused(this, "deleteFile", "no path");
    return ::DeleteFileA(path) != 0 || failed(this, "DeleteFileA");
}

bool NativePlatform::appendToFile(const char* path, const std::string& bytes) {
    if (path == nullptr) return refused(this, "appendToFile", "no path");
    // Only a regular file that may be written: not a folder, a device or a
    // read-only file (refused by its attribute, as for openExclusive).
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
            return refused(this, "appendToFile", "not a regular file");
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return refused(this, "appendToFile", "read-only file");
    }
    Handle h(::CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) return failed(this, "CreateFileA");
    if (!isRegularFile(h.get())) return refused(this, "appendToFile", "not a regular file");
    return writeAll(h.get(), bytes.data(), bytes.size()) || failed(this, "WriteFile");
}

bool NativePlatform::readFile(const char* path, std::string& bytes) {
    if (path == nullptr) return refused(this, "readFile", "no path");
    Handle h(openRegular(path, GENERIC_READ, kShareAll, this, "readFile"));
    if (!h.valid()) return false;
    return readWhole(h.get(), bytes) || failed(this, "ReadFile");
}

}  // namespace trellis
