#include "platform/native_platform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/cp949.h"
#include "platform/linux_files.h"

extern char** environ;

namespace trellis {

// ---- paths -----------------------------------------------------------------

namespace posix {

std::string slashed(const std::string& windowsPath, bool& plain) {
    std::string p = windowsPath;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && p[1] == ':' &&
        ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
        p.erase(0, 2);
    plain = !p.empty() && p.back() != '/' && p.find("//") == std::string::npos;
    return p;
}

}  // namespace posix

using namespace posix;

namespace {

// The entry of folder whose name equals part but for case (the first in
// byte order when several do), or "" when there is none.
std::string matchIn(const std::string& folder, const std::string& part) {
    std::string match;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (cp949::equalsIgnoreCase(e->d_name, part.c_str()) &&
                (match.empty() || std::strcmp(e->d_name, match.c_str()) < 0))
                match = e->d_name;
        }
        ::closedir(d);
    }
    return match;
}

}  // namespace

std::string mapPath(const std::string& windowsPath) {
    bool plain = false;
    std::string p = slashed(windowsPath, plain);

    // A path that exists as written maps to itself: every component on the
    // way exists as written too.
    struct stat st;
    if (plain && ::lstat(p.c_str(), &st) == 0) return p;

    // Only the last component is missing as written (a file that is not
    // there, or there in another case): its folder maps to itself, and the
    // name is looked for in it alone.
    const size_t last = p.rfind('/');
    if (plain && last != std::string::npos && last > 0) {
        const std::string folder = p.substr(0, last), part = p.substr(last + 1);
        if (part != "." && part != ".." && ::lstat(folder.c_str(), &st) == 0) {
            const std::string match = matchIn(folder, part);
            return folder + "/" + (match.empty() ? part : match);
        }
    }

    std::string out;
    size_t i = 0;
    if (!p.empty() && p[0] == '/') {
        out = "/";
        while (i < p.size() && p[i] == '/') ++i;
    }
    bool missing = false;  // once a component is missing, the rest cannot exist
    while (i < p.size()) {
        size_t slash = p.find('/', i);
        std::string part = p.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        i = (slash == std::string::npos) ? p.size() : slash;
        while (i < p.size() && p[i] == '/') ++i;
        if (part.empty()) continue;

        std::string dir = out.empty() ? "." : out;
        std::string candidate = (out.empty() || out.back() == '/') ? out + part : out + "/" + part;
        if (!missing && part != "." && part != ".." && ::lstat(candidate.c_str(), &st) != 0) {
            const std::string match = matchIn(dir, part);
            if (match.empty())
                missing = true;
            else
                candidate = (out.empty() || out.back() == '/') ? out + match : out + "/" + match;
        }
        out = candidate;
    }
    if (!p.empty() && p.back() == '/' && !out.empty() && out.back() != '/') out += '/';
    return out;
}

namespace posix {

bool failed(Platform* platform, const char* call) {
    const int code = errno;
    if (platform != nullptr) platform->recordFailure(PlatformFailure::ofErrno(call, code));
    return false;
}

bool readWhole(int fd, std::string& bytes) {
    bytes.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        bytes.append(buf, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, const void* data, size_t n) {
    auto p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace posix

namespace {

// Opens a regular file and nothing else (a FIFO, a device, a folder is
// refused without blocking: O_NONBLOCK keeps the open of a FIFO from waiting
// for its other end), then makes the descriptor blocking again. With
// writable set, a file without any write permission is refused too: it
// stands for a Windows read-only file. -1 on failure, whose reason goes to
// platform, when given; call names the refusing function.
int openRegular(const std::string& path, int flags, bool writable, Platform* platform,
                const char* call) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        failed(platform, "open");
        return -1;
    }
    struct stat st;
    bool ok = true;
    if (::fstat(fd, &st) != 0)
        ok = failed(platform, "fstat");
    else if (!S_ISREG(st.st_mode))
        ok = refused(platform, call, "not a regular file");
    else if (writable && (st.st_mode & 0222) == 0)
        ok = refused(platform, call, "read-only file");
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        ok = failed(platform, "fcntl");
    if (ok) return fd;
    ::close(fd);
    return -1;
}

// Reads a whole regular file (see openRegular). A failure's reason goes to
// platform, when given.
bool readPath(const std::string& path, std::string& bytes, Platform* platform = nullptr) {
    int fd = openRegular(path, O_RDONLY, false, platform, "readFile");
    if (fd < 0) return false;
    bool ok = readWhole(fd, bytes) || failed(platform, "read");
    ::close(fd);
    return ok;
}

// An open file whose failures are recorded by the platform that opened it.
class PosixFile : public File {
public:
    PosixFile(int fd, Platform& owner) : fd_(fd), owner_(owner) {}
    ~PosixFile() override { ::close(fd_); }
    int64_t size() override {
        struct stat st;
        if (::fstat(fd_, &st) == 0) return static_cast<int64_t>(st.st_size);
        failed(&owner_, "fstat");
        return -1;
    }
    bool seek(int64_t offset) override {
        // off_t may be 32 bits wide: an offset it cannot hold is refused
        // rather than cut to a different position.
        if (offset < 0 || static_cast<int64_t>(static_cast<off_t>(offset)) != offset)
            return refused(&owner_, "File::seek", "offset out of range");
        return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) ||
               failed(&owner_, "lseek");
    }
    bool write(const void* data, size_t n) override {
        return writeAll(fd_, data, n) || failed(&owner_, "write");
    }
    bool flush() override { return ::fsync(fd_) == 0 || failed(&owner_, "fsync"); }

private:
    int fd_;
    Platform& owner_;
};

}  // namespace

// ---- clock -----------------------------------------------------------------

uint32_t NativePlatform::tickCount() {
    struct timespec ts;
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

bool NativePlatform::localTime(std::tm& out) {
    std::time_t now = std::time(nullptr);
    return ::localtime_r(&now, &out) != nullptr || failed(this, "localtime_r");
}

// ---- environment -----------------------------------------------------------

bool NativePlatform::getEnv(const char* name, std::string& value) {
    const char* v = name != nullptr ? std::getenv(name) : nullptr;
    if (v == nullptr) return false;
    value = v;
    return true;
}

bool NativePlatform::setEnv(const char* name, const char* value) {
    if (name == nullptr) return refused(this, "setEnv", "no name");
    if (value == nullptr) return ::unsetenv(name) == 0 || failed(this, "unsetenv");
    return ::setenv(name, value, 1) == 0 || failed(this, "setenv");
}

// ---- module path -------------------------------------------------------------

std::string NativePlatform::modulePath() {
    // readlink does not tell when it cut the target: retry with more room
    // until the whole path fits.
    for (size_t room = 4096; room <= (1u << 20); room *= 4) {
        std::vector<char> buf(room);
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) {
            failed(this, "readlink");
            return std::string();
        }
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
    }
    return std::string();
}

// ---- debug output ------------------------------------------------------------

void NativePlatform::debugOutput(const std::string& message) {
    const char* target = std::getenv("TRELLIS_DEBUG_OUTPUT");
    if (target == nullptr || *target == '\0') return;
    std::string line = message + "\n";
    if (std::strcmp(target, "stderr") == 0) {
        writeAll(STDERR_FILENO, line.data(), line.size());
        return;
    }
    // The line often tells of a failure whose reason is still to be read.
    const PlatformFailure kept = lastFailure();
    if (!appendToFile(target, line)) recordFailure(kept);
}

// ---- libraries -----------------------------------------------------------------

void* NativePlatform::loadLibrary(const char* path) {
    if (path == nullptr) return nullptr;
    const std::string given = path;
    std::string mapped = mapPath(given);
    struct stat st;
    if (::stat(mapped.c_str(), &st) != 0 && given.size() >= 4 &&
        cp949::equalsIgnoreCase(given.c_str() + given.size() - 4, ".dll")) {
        mapped = mapPath(given.substr(0, given.size() - 4) + ".so");
    }
    // A name without a slash would make dlopen search the system folders.
    if (mapped.find('/') == std::string::npos) mapped = "./" + mapped;
    void* library = ::dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) refused(this, "dlopen", ::dlerror());
    return library;
}

void* NativePlatform::libraryFunction(void* library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    ::dlerror();  // a symbol's value may be null: only dlerror tells a failure
    void* function = ::dlsym(library, name);
    if (const char* error = ::dlerror()) refused(this, "dlsym", error);
    return function;
}

void NativePlatform::freeLibrary(void* library) {
    if (library != nullptr) ::dlclose(library);
}

// ---- processes -----------------------------------------------------------------

std::vector<std::string> NativePlatform::processNames() {
    std::vector<std::string> names;
    DIR* d = ::opendir("/proc");
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (*n < '0' || *n > '9') continue;
        std::string base = std::string("/proc/") + n;
        std::string cmd, name;
        if (readPath(base + "/cmdline", cmd) && !cmd.empty()) {
            std::string first = cmd.substr(0, cmd.find('\0'));
            size_t cut = first.find_last_of("/\\");
            name = cut == std::string::npos ? first : first.substr(cut + 1);
        }
        if (name.empty() && readPath(base + "/comm", cmd)) {
            while (!cmd.empty() && (cmd.back() == '\n' || cmd.back() == '\0')) cmd.pop_back();
            name = cmd;
        }
        if (!name.empty()) names.push_back(name);
    }
    ::closedir(d);
    return names;
}

int64_t NativePlatform::startProcess(const std::string& program,
                                     const std::vector<std::string>& args) {
    reapProcesses();
    std::string mapped = mapPath(program);
    std::vector<std::string> argvStore;
    argvStore.push_back(mapped);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program starts clean: no open file of this process is passed on
    // (descriptors from 3 up are closed in the child), no signal blocked and
    // every signal at its default action.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error != 0) {
        recordFailure(PlatformFailure::ofErrno("posix_spawn_file_actions_init", error));
        return 0;
    }
    error = ::posix_spawnattr_init(&attr);
    if (error != 0) {
        recordFailure(PlatformFailure::ofErrno("posix_spawnattr_init", error));
        ::posix_spawn_file_actions_destroy(&actions);
        return 0;
    }
    bool ready = true;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    ready = ::posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
#endif
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ready = ready && ::posix_spawnattr_setsigmask(&attr, &none) == 0 &&
            ::posix_spawnattr_setsigdefault(&attr, &all) == 0 &&
            ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t pid = 0;
    // posix_spawn gives its error as its result, not in errno.
    error = ready ? ::posix_spawn(&pid, mapped.c_str(), &actions, &attr, argv.data(), environ) : 0;
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    if (!ready)
        refused(this, "startProcess", "the start-up settings could not be made");
    else if (error != 0)
        recordFailure(PlatformFailure::ofErrno("posix_spawn", error));
    if (!ready || error != 0) return 0;
    std::lock_guard<Mutex> hold(childrenMutex_);
    children_.emplace(pid, nullptr);
    return pid;
}

bool NativePlatform::waitProcess(int64_t handle, uint32_t timeoutMs) {
    {
        // One waiter per process; while it polls, reaping leaves it alone.
        std::lock_guard<Mutex> hold(childrenMutex_);
        if (children_.count(handle) == 0 || !waiting_.insert(handle).second) return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(static_cast<pid_t>(handle), &status, WNOHANG);
        const bool ended = r == static_cast<pid_t>(handle) || (r < 0 && errno != EINTR);
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            std::lock_guard<Mutex> hold(childrenMutex_);
            waiting_.erase(handle);
            if (ended) children_.erase(handle);
            return ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void NativePlatform::reapProcesses() {
    std::lock_guard<Mutex> hold(childrenMutex_);
    for (auto it = children_.begin(); it != children_.end();) {
        if (waiting_.count(it->first) != 0) {
            ++it;
            continue;
        }
        int status = 0;
        pid_t r = ::waitpid(static_cast<pid_t>(it->first), &status, WNOHANG);
        if (r == static_cast<pid_t>(it->first) || (r < 0 && errno == ECHILD))
            it = children_.erase(it);
        else
            ++it;
    }
}

NativePlatform::NativePlatform() = default;

NativePlatform::~NativePlatform() { reapProcesses(); }

// ---- files -----------------------------------------------------------------

std::unique_ptr<File> NativePlatform::openExclusive(const char* path) {
    if (path == nullptr) {
        refused(this, "openExclusive", "no path");
        return nullptr;
    }
    const std::string mapped = mapPath(path);
    // Only an existing regular file is opened, for reading and writing. Other
    // kinds are refused before the open (opening a device can have effects of
    // its own); O_NONBLOCK keeps a FIFO swapped in meanwhile from blocking, and
    // the check is repeated on what was opened.
    // A file without any write permission stands for a Windows read-only
    // file, which is refused even to a privileged user.
    struct stat st;
    bool ok = true;
    if (::stat(mapped.c_str(), &st) != 0)
        ok = failed(this, "stat");
    else if (!S_ISREG(st.st_mode))
        ok = refused(this, "openExclusive", "not a regular file");
    else if ((st.st_mode & 0222) == 0)
        ok = refused(this, "openExclusive", "read-only file");
    if (!ok) return nullptr;
    int fd = ::open(mapped.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failed(this, "open");
        return nullptr;
    }
    // No sharing: a file another holder has locked is refused, and the lock
    // held until the file is closed keeps other openers out.
    if (::fstat(fd, &st) != 0)
        ok = failed(this, "fstat");
    else if (!S_ISREG(st.st_mode))
        ok = refused(this, "openExclusive", "not a regular file");
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        ok = failed(this, "flock");
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        ok = failed(this, "fcntl");
    if (!ok) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFile>(fd, *this);
}

bool NativePlatform::deleteFile(const char* path) {
    if (path == nullptr) return refused(this, "deleteFile", "no path");
    return ::unlink(mapPath(path).c_str()) == 0 || failed(this, "unlink");
}

bool NativePlatform::appendToFile(const char* path, const std::string& bytes) {
    if (path == nullptr) return refused(this, "appendToFile", "no path");
    // Only a regular file that may be written, as for openExclusive.
    int fd = openRegular(mapPath(path), O_WRONLY | O_APPEND | O_CREAT, true, this, "appendToFile");
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) || failed(this, "write");
    if (::close(fd) != 0 && ok) ok = failed(this, "close");
    return ok;
}

bool NativePlatform::readFile(const char* path, std::string& bytes) {
    if (path == nullptr) return refused(this, "readFile", "no path");
    return readPath(mapPath(path), bytes, this);
}

}  // namespace trellis
