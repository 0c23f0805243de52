// The INI replace protocol of the Linux backend: how a settings file is read
// with its identity and rewritten while other processes of the client read
// and write it.
//
// A writer takes the folder's lock (flock on the folder), then the file's
// own lock, makes sure after the wait that the file it locked is still the
// one at the path (a rename may have replaced it meanwhile), reads it, and
// puts the new content in place through a temporary file beside it: written,
// flushed, renamed over the file, the folder flushed. Temporary files that a
// killed writer left behind are removed under the same locks.
#include "platform/native_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/linux_files.h"

namespace trellis {

using namespace posix;

namespace {

// Nanoseconds of a time; times too far from 1970 for 64 bits stop at the end.
int64_t nanos(const struct timespec& t) {
    constexpr int64_t kLimit = INT64_MAX / 1000000000 - 1;
    const int64_t sec = static_cast<int64_t>(t.tv_sec);
    if (sec > kLimit) return INT64_MAX;
    if (sec < -kLimit) return INT64_MIN;
    return sec * 1000000000 + t.tv_nsec;
}

void stampOf(const struct stat& st, IniPlatform::FileStamp& stamp) {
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

// The inodes of the files that somebody holds an flock on, from the
// kernel's table of locks; false when it cannot be read. Devices are not
// compared: layered file systems (overlayfs) may name a different device
// there than stat() does, and a file taken for held by mistake is only
// left alone.
bool flockedFiles(std::set<uint64_t>& inodes) {
    std::ifstream table("/proc/locks");
    if (!table) return false;
    std::string line;
    while (std::getline(table, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's
        // line has "->" after the number.
        std::istringstream fields(line);
        std::string number, kind, word, device;
        fields >> number >> kind;
        if (kind == "->") fields >> kind;
        if (kind != "FLOCK") continue;
        fields >> word >> word >> word >> device;  // mode, access, pid
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3)
            inodes.insert(inode);
    }
    return true;
}

// Puts bytes in the place of base in the folder: a new temporary file,
// locked while it exists, with the given mode, written and flushed to the
// device, renamed over the file, and the folder flushed so that the rename
// itself survives a crash. The old file stays whole on any failure.
bool replaceFile(int folder, const std::string& base, mode_t mode, const std::string& bytes,
                 NativePlatform& platform) {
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
    else if (!platform.flushToDevice(tfd))
        ok = false;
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

// Takes the exclusive lock of fd, waiting for it as long as it takes: a
// signal does not end the wait. False, with errno set, when it fails.
bool lockWaiting(int fd) {
    int r;
    do r = ::flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// Takes the folder's lock (see lockWaiting). True when it is held, or when
// the file system cannot lock a folder: NFS emulates flock with byte-range
// locks, which a folder opened for reading cannot take (EBADF), and some
// file systems have no locks at all (EINVAL, ENOTSUP). False, with errno
// set, for any other failure.
bool lockFolder(int folder) {
    if (lockWaiting(folder)) return true;
    return errno == EBADF || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
}

// The read-modify-write of rewriteFile, under the folder's lock.
bool rewriteLocked(NativePlatform* self, const std::string& path, const std::string& base,
                   int folder, bool create,
                   const std::function<std::string(const std::string& text, bool existed)>& edit) {
    // The file is locked as well for the read-modify-write, and replaced by
    // rename so that a reader never sees half a file. A rename swaps the
    // inode under a waiting writer, so after taking the lock make sure it is
    // still the file at the path.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // A file this write makes is removed again when the write fails, so
        // that a failed write leaves nothing behind.
        bool made = false;
        int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_CREAT | O_EXCL, 0644);
            if (fd < 0 && errno == EEXIST) continue;  // made by another writer meanwhile
            made = fd >= 0;
        }
        if (fd < 0) return (!create && errno == ENOENT) || failed(self, "open");
        struct stat held, current;
        bool ok = true;
        if (::fstat(fd, &held) != 0)
            ok = failed(self, "fstat");
        else if (!S_ISREG(held.st_mode))
            ok = refused(self, "iniWrite", "not a regular file");
        else if (!lockWaiting(fd))
            ok = failed(self, "flock");
        if (!ok) {
            if (made) ::unlink(path.c_str());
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
        if (!ok && made) ::unlink(path.c_str());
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
    // Where the file system cannot lock a folder, the file's own lock alone
    // keeps the writers apart. Any other failure to take the folder's lock
    // refuses the write: going on without it could leave a writer starving.
    if (!lockFolder(folder)) {
        failed(this, "flock");
        ::close(folder);
        return false;
    }
    const bool ok = rewriteLocked(this, path, base, folder, create, edit);
    ::close(folder);  // releases the folder's lock
    return ok;
}

bool NativePlatform::flushToDevice(int fd) { return ::fsync(fd) == 0 || failed(this, "fsync"); }

std::vector<NativePlatform::IniTemporaryFile> NativePlatform::iniTemporaryFiles(const char* file) {
    std::vector<IniTemporaryFile> found;
    if (file == nullptr) return found;
    const std::string path = mapPath(file);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return found;
    // A writer holds its temporary file locked while it exists; the kernel's
    // table of locks tells without taking one, which could make a writer
    // that is about to lock its new file fail. Where the table cannot be
    // read, a writer is taken for gone when its process is.
    std::set<uint64_t> locked;
    const bool table = flockedFiles(locked);
    while (dirent* e = ::readdir(d)) {
        if (!isTempOf(e->d_name, base)) continue;
        IniTemporaryFile t;
        t.name = e->d_name;
        t.writer = std::strtoll(e->d_name + base.size() + 1, nullptr, 10);
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (table) {
            t.writerGone = locked.count(static_cast<uint64_t>(st.st_ino)) == 0;
        } else {
            t.writerGone = t.writer <= 0 || t.writer > INT32_MAX ||
                           (::kill(static_cast<pid_t>(t.writer), 0) != 0 && errno == ESRCH);
        }
        found.push_back(t);
    }
    ::closedir(d);
    return found;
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

}  // namespace trellis
