#include "platform/native_platform.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/cp949.h"
#include "platform/win32_files.h"

namespace trellis {
namespace win32 {

bool failed(Platform* platform, const char* call) {
    const DWORD code = ::GetLastError();
    if (platform != nullptr) platform->recordFailure(PlatformFailure::ofWindows(call, code));
    return false;
}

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

bool isRegularFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

HANDLE openRegular(const char* path, DWORD access, DWORD share, Platform* platform,
                   const char* caller) {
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

PathLock::PathLock(const char* path, const char* kind, DWORD waitMs, Platform& platform,
                   const char* caller) {
    char full[MAX_PATH * 4];
    const DWORD n = ::GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0) failed(&platform, "GetFullPathNameA");
    if (n >= sizeof full) refused(&platform, caller, "path too long");
    if (n == 0 || n >= sizeof full) return;
    std::string name(full, n);
    for (char& c : name)
        if (c == '/') c = '\\';
    cp949::toUpper(&name[0], name.size());
    uint64_t hash = 14695981039346656037ull;  // FNV-1a: mutex names are short
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char mutexName[64];
    std::snprintf(mutexName, sizeof mutexName, "Local\\trellis-%s-%016llx", kind,
                  static_cast<unsigned long long>(hash));
    mutex_ = ::CreateMutexA(nullptr, FALSE, mutexName);
    if (mutex_ == nullptr) {
        failed(&platform, "CreateMutexA");
        return;
    }
    // An abandoned mutex is ours too: its holder ended, and what it wrote
    // went whole or not at all.
    const DWORD r = ::WaitForSingleObject(mutex_, waitMs);
    held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    if (r == WAIT_FAILED)
        failed(&platform, "WaitForSingleObject");
    else if (!held_)
        refused(&platform, caller, "another writer held the file too long");
}

PathLock::~PathLock() {
    if (held_) ::ReleaseMutex(mutex_);
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
}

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

}  // namespace win32

using namespace win32;

namespace {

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
    std::lock_guard<Mutex> hold(childrenMutex_);
    children_[id] = info.hProcess;
    return id;
}

bool NativePlatform::waitProcess(int64_t handle, uint32_t timeoutMs) {
    HANDLE process;
    {
        // One waiter per process; while it waits, reaping leaves its handle open.
        std::lock_guard<Mutex> hold(childrenMutex_);
        auto it = children_.find(handle);
        if (it == children_.end() || !waiting_.insert(handle).second) return false;
        process = it->second;
    }
    const bool ended = ::WaitForSingleObject(process, timeoutMs) != WAIT_TIMEOUT;
    std::lock_guard<Mutex> hold(childrenMutex_);
    waiting_.erase(handle);
    if (ended) {
        ::CloseHandle(process);
        children_.erase(handle);
    }
    return ended;
}

void NativePlatform::reapProcesses() {
    std::lock_guard<Mutex> hold(childrenMutex_);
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

NativePlatform::NativePlatform() = default;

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
    // Several processes append to one file (two client instances to one
    // lock log), each line to land whole at the end. A handle that may only
    // append writes at the end of the file in one step on a local disk of
    // Windows; Wine, and some network file systems, find the end and then
    // write, in two steps, so that two appenders can write at one offset.
    // The appenders of a file therefore also take a lock between processes
    // around the append. One that holds it for seconds is not waited for
    // further: the line then goes to the end all the same.
    const PlatformFailure before = lastFailure();
    PathLock lock(path, "append", 5000, *this, "appendToFile");
    if (!lock.held()) recordFailure(before);
    // Readers, and other appenders, may open the file all the while; the
    // file may even be deleted or renamed (a log rotated) meanwhile.
    Handle h(::CreateFileA(path, FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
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
