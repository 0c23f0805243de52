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

extern char** environ;

namespace trellis {

// ---- paths -----------------------------------------------------------------

namespace {

// The path with slashes and without a drive; `plain` when it has no repeated
// or trailing slash for mapPath to tidy, so that if it exists as written it
// is its own mapping.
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

namespace {

// Records errno's reason for the system call that just failed, when there
// is a platform to keep it; false, for a failure path to return.
bool failed(Platform* platform, const char* call) {
    const int code = errno;
    if (platform != nullptr) platform->recordFailure(PlatformFailure::ofErrno(call, code));
    return false;
}

// read() to the end of the file; false with errno set on failure.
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

// write() of all n bytes; false with errno set on failure.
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

// ---- INI files -------------------------------------------------------------

namespace {

// Nanoseconds of a time; times too far from 1970 for 64 bits stop at the end.
int64_t nanos(const struct timespec& t) {
    constexpr int64_t kLimit = INT64_MAX / 1000000000 - 1;
    const int64_t sec = static_cast<int64_t>(t.tv_sec);
    if (sec > kLimit) return INT64_MAX;
    if (sec < -kLimit) return INT64_MIN;
    return sec * 1000000000 + t.tv_nsec;
}

void stampOf(const struct stat& st, ProfilePlatform::FileStamp& stamp) {
    stamp.volume = static_cast<uint64_t>(st.st_dev);
    stamp.index = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modified = nanos(st.st_mtim);
    stamp.changed = nanos(st.st_ctim);
}

// Eight hex digits that differ from call to call and from process to process.
std::string tempTag() {
    static std::atomic<uint64_t> counter{0};
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t z =
        (static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec)) ^
        (static_cast<uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;  // splitmix64's finaliser
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(z));
    return tag;
}

// Whether name is a temporary file of a writer of the file named base:
// base, '.', the writer's process id, '.', eight hex digits, ".tmp".
bool isTempOf(const char* name, const std::string& base) {
    if (std::strncmp(name, base.c_str(), base.size()) != 0 || name[base.size()] != '.')
        return false;
    const char* p = name + base.size() + 1;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    if (p == digits || p - digits > 10 || *p++ != '.') return false;
    for (int i = 0; i < 8; ++i, ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return std::strcmp(p, ".tmp") == 0;
}

// Removes the temporary files of base in the folder that no writer holds:
// their writers died between making them and putting them in place. The
// caller holds the file's own lock, which every writer holds while its
// temporary file exists, so a live writer's file cannot appear meanwhile.
void removeLeftovers(int folder, const std::string& base) {
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0) return;
    DIR* d = ::fdopendir(listing);
    if (d == nullptr) {
        ::close(listing);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        if (!isTempOf(e->d_name, base)) continue;
        const int fd =
            ::openat(folder, e->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

// Puts bytes in the place of base in the folder: a new temporary file,
// locked while it exists, with the given mode, written and flushed to the
// device, renamed over the file, and the folder flushed so that the rename
// itself survives a crash. The old file stays whole on any failure.
bool replaceFile(int folder, const std::string& base, mode_t mode, const std::string& bytes,
                 Platform& platform) {
    const std::string prefix = base + "." + std::to_string(::getpid()) + ".";
    std::string tmp;
    int tfd = -1;
    for (int n = 0; n < 100 && tfd < 0; ++n) {
        tmp = prefix + tempTag() + ".tmp";
        tfd = ::openat(folder, tmp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (tfd < 0 && errno != EEXIST) return failed(&platform, "openat");
    }
    if (tfd < 0) return failed(&platform, "openat");
    bool ok = true;
    if (::flock(tfd, LOCK_EX | LOCK_NB) != 0)
        ok = failed(&platform, "flock");
    else if (::fchmod(tfd, mode) != 0)
        ok = failed(&platform, "fchmod");
    else if (!writeAll(tfd, bytes.data(), bytes.size()))
        ok = failed(&platform, "write");
    else if (::fsync(tfd) != 0)
        ok = failed(&platform, "fsync");
    else if (::renameat(folder, tmp.c_str(), folder, base.c_str()) != 0)
        ok = failed(&platform, "renameat");
    if (ok) {
        // Some file systems cannot flush a folder (EINVAL); the file is in
        // place all the same.
        ::fsync(folder);
    } else {
        ::unlinkat(folder, tmp.c_str(), 0);
    }
    ::close(tfd);  // the lock goes only now that the name is gone
    return ok;
}

// The read-modify-write of rewriteFile, under the folder's lock.
bool rewriteLocked(Platform* self, const std::string& path, const std::string& base, int folder,
                   bool create,
                   const std::function<std::string(const std::string& text, bool existed)>& edit) {
    // The file is locked as well for the read-modify-write, and replaced by
    // rename so that a reader never sees half a file. A rename swaps the
    // inode under a waiting writer, so after taking the lock make sure it is
    // still the file at the path.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
        if (fd < 0) return (!create && errno == ENOENT) || failed(self, "open");
        struct stat held, current;
        bool ok = true;
        if (::fstat(fd, &held) != 0)
            ok = failed(self, "fstat");
        else if (!S_ISREG(held.st_mode))
            ok = refused(self, "iniWrite", "not a regular file");
        else if (::flock(fd, LOCK_EX) != 0)
            ok = failed(self, "flock");
        if (!ok) {
            ::close(fd);
            return false;
        }
        if (::stat(path.c_str(), &current) != 0 || held.st_ino != current.st_ino ||
            held.st_dev != current.st_dev) {
            ::close(fd);
            continue;
        }
        std::string text;
        if (!readWhole(fd, text)) ok = failed(self, "read");
        if (ok) {
            removeLeftovers(folder, base);
            const std::string updated = edit(text, !text.empty());
            // Unchanged content is left as it is: nothing to flush.
            if (updated != text)
                ok = replaceFile(folder, base, held.st_mode & 07777, updated, *self);
        }
        ::close(fd);  // releases the file's lock
        return ok;
    }
    return refused(self, "iniWrite", "the file was replaced under every attempt to lock it");
}

}  // namespace

bool NativePlatform::rewriteFile(
    const char* file, bool create,
    const std::function<std::string(const std::string& text, bool existed)>& edit) {
    std::string path = mapPath(file);
    // The new file replaces the file the path leads to, not a symbolic link
    // on the way, which would otherwise be swapped for a copy.
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    const size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    // Other processes of the client write the same files. Writers take the
    // folder's lock first: it is one object for as long as the folder
    // lives, so a writer waiting for it is not left behind by one that
    // replaces the file again and again, as a writer waiting on the file's
    // own lock would be (it wakes to find that file replaced, every time).
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const int code = errno;
        if (!create && (code == ENOENT || (::access(path.c_str(), F_OK) != 0 && errno == ENOENT)))
            return true;  // nothing to delete from
        errno = code;
        return failed(this, "open");
    }
    // Where the file system cannot lock a folder (NFS emulates flock with
    // byte-range locks, which a folder opened for reading cannot take), the
    // file's own lock alone keeps the writers apart, as it always has.
    (void)::flock(folder, LOCK_EX);
    const bool ok = rewriteLocked(this, path, base, folder, create, edit);
    ::close(folder);  // releases the folder's lock
    return ok;
}

bool NativePlatform::fileStamp(const char* path, FileStamp& stamp) {
    if (path == nullptr) return false;
    // One status call when the path exists as written (its own mapping).
    bool plain = false;
    const std::string direct = slashed(path, plain);
    struct stat st;
    if (!(plain && ::stat(direct.c_str(), &st) == 0) && ::stat(mapPath(path).c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) return false;
    stampOf(st, stamp);
    return true;
}

bool NativePlatform::readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) {
    if (path == nullptr) return false;
    // Opened as written when it exists so (its own mapping), else mapped.
    bool plain = false;
    const std::string direct = slashed(path, plain);
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = plain ? ::open(direct.c_str(), flags) : -1;
    if (fd < 0) fd = ::open(mapPath(path).c_str(), flags);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 && readWhole(fd, bytes);
    if (ok) stampOf(st, stamp);
    ::close(fd);
    return ok;
}

int64_t NativePlatform::fileTimeNow() {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return nanos(ts);
}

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
    std::lock_guard<std::mutex> hold(childrenMutex_);
    children_.emplace(pid, nullptr);
    return pid;
}

bool NativePlatform::waitProcess(int64_t handle, uint32_t timeoutMs) {
    {
        // One waiter per process; while it polls, reaping leaves it alone.
        std::lock_guard<std::mutex> hold(childrenMutex_);
        if (children_.count(handle) == 0 || !waiting_.insert(handle).second) return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(static_cast<pid_t>(handle), &status, WNOHANG);
        const bool ended = r == static_cast<pid_t>(handle) || (r < 0 && errno != EINTR);
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            std::lock_guard<std::mutex> hold(childrenMutex_);
            waiting_.erase(handle);
            if (ended) children_.erase(handle);
            return ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void NativePlatform::reapProcesses() {
    std::lock_guard<std::mutex> hold(childrenMutex_);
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
