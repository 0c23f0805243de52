// The file calls of the platform of the build, on real files, and (Linux)
// the mapping of Windows-style paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/native_platform.h"
#include "support/temp_dir.h"

namespace trellis {
namespace {

using test::TempDir;

#ifdef _WIN32
// Sharing read, write and delete means the test's own opens turn away no other opener;
// openExclusive must still refuse a file opened this way.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The identity of the file at path (volume and file index), or 0.
uint64_t fileId(const std::string& path) {
    // An access mask of 0 opens the file only to query its information, so no data access is
    // needed to learn its identity.
    HANDLE h = ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    // The 64-bit file index is XORed with the volume serial shifted 48 bits, of which only the
    // serial's low 16 bits survive: index 0x5 on serial 0x1234ABCD gives 0xABCD000000000005.
    return ok ? (static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow) ^
                    (static_cast<uint64_t>(info.dwVolumeSerialNumber) << 48)
              : 0;
}

// Marks a file read-only (true) or writable again.
bool setReadOnly(const std::string& path, bool readOnly) {
    return ::SetFileAttributesA(path.c_str(),
                                readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}
#else
uint64_t fileId(const std::string& path) {
    struct stat st;
    // The inode number alone serves as the identity, because every path compared lies in one
    // temporary folder; 0 means the file could not be looked at.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// No write permission for anyone stands for a Windows read-only file.
bool setReadOnly(const std::string& path, bool readOnly) {
    // 0444 takes write permission from everyone; 0644 gives the owner write again.
    return ::chmod(path.c_str(), readOnly ? 0444 : 0644) == 0;
}
#endif

#ifndef _WIN32
// mapPath belongs to the Linux backend: Windows takes its paths as they are.
TEST(MapPath, MatchesEachMissingComponentIgnoringCase) {
    TempDir dir("trellis-paths");
    dir.write("Run/User/EnvSet.ini", "");
    dir.write("Run/system/appdata.ini", "");
    dir.write("Run/Twin/a.ini", "");
    dir.write("Run/Twin/A.ini", "");
    // The folder name starts with lead byte 0xB0 and trail byte 0x61, a trail byte that looks like
    // a lowercase letter.
    dir.write(
        "Run/\xB0\x61"
        "Dir/x.ini",
        "");
    const std::string run = dir.at("Run");
    // The "C:" prefix checks that a drive letter is dropped before matching.
    const std::string winRun = "C:" + run;
    struct Case {
        std::string in;
        std::string expect;
    };
    const Case cases[] = {
        {run + "\\user\\EnvSet.ini", run + "/User/EnvSet.ini"},
        {run + "\\User\\Envset.ini", run + "/User/EnvSet.ini"},
        {run + "\\USER\\ENVSET.INI", run + "/User/EnvSet.ini"},
        {run + "/User/EnvSet.ini", run + "/User/EnvSet.ini"},
        {winRun + "\\SYSTEM\\AppData.ini", run + "/system/appdata.ini"},  // drive dropped
        {run + "\\\\user\\\\envset.ini", run + "/User/EnvSet.ini"},       // doubled separators
        {run + "\\user\\New.ini", run + "/User/New.ini"},                 // missing name as written
        {run + "\\NoDir\\user\\x.ini",
         run + "/NoDir/user/x.ini"},  // nothing below a missing folder
        {run + "\\user\\", run + "/User/"},
        {run + "\\Twin\\a.ini", run + "/Twin/a.ini"},  // existing spelling first
        {run + "\\Twin\\A.ini", run + "/Twin/A.ini"},
        {run + "\\Twin\\A.INI", run + "/Twin/A.ini"},  // several matches: byte order
        {run + "\\\xB0\x61"
               "DIR\\X.INI",
         run + "/\xB0\x61"
               "Dir/x.ini"},
        {run + "\\\xB0\x41"
               "dir\\x.ini",
         run + "/\xB0\x41"
               "dir/x.ini"},  // trail byte not folded
    };
    // Each case maps a Windows-style path to the existing spelling of every component found, with
    // '/' as the separator.
    for (const auto& c : cases) EXPECT_EQ(mapPath(c.in), c.expect) << c.in;
}

TEST(MapPath, BothSpellingsOfTheSettingsFileAreOneFile) {
    TempDir dir("trellis-paths");
    dir.makeDir("User");
    NativePlatform platform;
    const std::string a = dir.path() + "\\user\\EnvSet.ini";
    const std::string b = dir.path() + "\\User\\Envset.ini";
    ASSERT_TRUE(platform.iniWriteString("LINKDATA", "TRACE", "1", a.c_str()));
    EXPECT_EQ(platform.iniGetInt("LINKDATA", "TRACE", 0, b.c_str()), 1);
    // The lowercase section name must still find the section written under "LINKDATA".
    ASSERT_TRUE(platform.iniWriteString("linkdata", "OTHER", "2", b.c_str()));
    EXPECT_EQ(platform.iniGetInt("LINKDATA", "OTHER", 0, a.c_str()), 2);
    EXPECT_EQ(platform.iniGetInt("LINKDATA", "TRACE", 0, a.c_str()), 1);
    // Both spellings reached one file: no second file with the other spelling appeared.
    EXPECT_TRUE(dir.exists("User/EnvSet.ini"));
    EXPECT_FALSE(dir.exists("User/Envset.ini"));
    EXPECT_FALSE(dir.exists("user"));
}
#endif

// Each test gets its own platform and its own temporary folder.
class FilesTest : public ::testing::Test {
protected:
    NativePlatform platform;
    TempDir dir{"trellis-files"};
};

TEST_F(FilesTest, OpenExclusiveOpensOnlyExistingRegularFilesWithoutBlocking) {
    dir.write("plain.dat", "abc");
    dir.write("ReadOnly.dat", "abc");
    ASSERT_TRUE(setReadOnly(dir.at("ReadOnly.dat"), true));
    dir.makeDir("folder");
    struct Case {
        std::string path;
        bool opens;
    };
    std::vector<Case> cases = {
        {dir.at("plain.dat"), true},
        {dir.path() + "\\PLAIN.DAT", true},
        {dir.at("missing.dat"), false},
        {dir.at("folder"), false},
        // Refused even when the test runs with privileges that could write it.
        {dir.at("ReadOnly.dat"), false},
    };
#ifdef _WIN32
    cases.push_back({"NUL", false});  // a device
#else
    // A FIFO with no writer would block an open for reading; openExclusive must refuse it rather
    // than hang the test.
    ASSERT_EQ(::mkfifo(dir.at("pipe").c_str(), 0644), 0);  // no writer: opening to read would block
    ASSERT_EQ(::symlink(dir.at("plain.dat").c_str(), dir.at("link.dat").c_str()), 0);
    // The link leads to a regular file, so it opens like that file.
    cases.push_back({dir.at("link.dat"), true});
    cases.push_back({dir.at("pipe"), false});
    cases.push_back({"/dev/null", false});
#endif
    for (const auto& c : cases)
        EXPECT_EQ(platform.openExclusive(c.path.c_str()) != nullptr, c.opens) << c.path;
    // A null path gives null, not a crash.
    EXPECT_EQ(platform.openExclusive(nullptr), nullptr);
    // Restores write permission so the file is left as the test found it.
    setReadOnly(dir.at("ReadOnly.dat"), false);
}

TEST_F(FilesTest, OpenExclusiveRefusesAFileHeldByAnotherOpener) {
    dir.write("held.dat", "abc");
    const std::string path = dir.at("held.dat");

    // Within the process: a second open fails while the first is alive.
    {
        auto first = platform.openExclusive(path.c_str());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(platform.openExclusive(path.c_str()), nullptr);
    }
    // The first holder is gone with its scope, so the file opens again: the hold ends with the
    // returned object.
    EXPECT_NE(platform.openExclusive(path.c_str()), nullptr);

#ifdef _WIN32
    // Share mode 0: a file that another opener has open, whatever sharing
    // that opener allows, is refused ...
    for (DWORD access :
         {static_cast<DWORD>(GENERIC_READ), static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE)}) {
        // The other opener allows every kind of sharing, yet openExclusive must refuse the file
        // while that handle is open.
        HANDLE other = ::CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        EXPECT_EQ(platform.openExclusive(path.c_str()), nullptr) << access;
        ::CloseHandle(other);
    }
    // ... and while openExclusive holds it, no one else can open it.
    auto held = platform.openExclusive(path.c_str());
    ASSERT_NE(held, nullptr);
    for (DWORD access : {static_cast<DWORD>(0), static_cast<DWORD>(GENERIC_READ)}) {
        ::SetLastError(ERROR_SUCCESS);
        // FILE_READ_DATA stands in for 0, because an open asking for no data access is not checked
        // against share modes and would succeed.
        HANDLE other = ::CreateFileA(path.c_str(), access == 0 ? FILE_READ_DATA : access, kShareAll,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE);
        // The refusal must come from the share mode, not from some other error.
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (other != INVALID_HANDLE_VALUE) ::CloseHandle(other);
    }
    // Dropping the returned object must close its handle, so a plain open works again.
    held.reset();
    HANDLE after = ::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << "the handle must go with the file object";
    if (after != INVALID_HANDLE_VALUE) ::CloseHandle(after);
#else
    // Another process holds a lock on the file until told to let go.
    int ready[2], release[2];
    // ready tells the parent the child holds its lock; release tells the child to let go.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = ::open(path.c_str(), O_RDWR);
        // The child reports 'y' only if it both opened the file and took the exclusive lock.
        char c = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // If openExclusive waited for the lock, this would hang, since the child holds the lock until
    // released below.
    EXPECT_EQ(platform.openExclusive(path.c_str()), nullptr);
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    // Waiting for the child to end means its descriptor, and so its lock, is gone before the next
    // open.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_NE(platform.openExclusive(path.c_str()), nullptr);
    // The test closes all four pipe ends, the child's copies having gone with the child.
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
#endif
}

TEST_F(FilesTest, WritesSeeksAndFlushesInPlace) {
    dir.write("data.bin", "abcdef");
    const uint64_t before = fileId(dir.at("data.bin"));
    ASSERT_NE(before, 0u);
    {
        auto f = platform.openExclusive(dir.at("data.bin").c_str());
        ASSERT_NE(f, nullptr);
        // Trace: "abcdef", then "XY" at 0 gives "XYcdef", "Z" at 4 gives "XYcdZf", and "\0!" at 6
        // grows the file to 8 bytes.
        EXPECT_EQ(f->size(), 6);
        EXPECT_TRUE(f->write("XY", 2));
        EXPECT_TRUE(f->seek(4));
        EXPECT_TRUE(f->write("Z", 1));
        EXPECT_TRUE(f->seek(6));
        EXPECT_TRUE(f->write("\0!", 2));
        EXPECT_TRUE(f->flush());
        EXPECT_EQ(f->size(), 8);
        // A negative position is refused; a zero-length write succeeds and changes nothing.
        EXPECT_FALSE(f->seek(-1));
        EXPECT_TRUE(f->seek(0));
        EXPECT_TRUE(f->write("", 0));
    }
    EXPECT_EQ(dir.read("data.bin"), std::string("XYcdZf\0!", 8));
    // The same identity shows the bytes were written into the existing file, not into a new one
    // put in its place.
    EXPECT_EQ(fileId(dir.at("data.bin")), before) << "the file must be overwritten where it lies";
}

TEST_F(FilesTest, DeleteAppendAndRead) {
    dir.write("gone.dat", "x");
    dir.makeDir("folder");
    // A backslash path in different letter case still names gone.dat.
    EXPECT_TRUE(platform.deleteFile((dir.path() + "\\GONE.dat").c_str()));
    EXPECT_FALSE(dir.exists("gone.dat"));
    EXPECT_FALSE(platform.deleteFile(dir.at("gone.dat").c_str()));
    // A folder is not deleted through deleteFile, and the folder remains.
    EXPECT_FALSE(platform.deleteFile(dir.at("folder").c_str()));
    EXPECT_TRUE(dir.exists("folder"));
    EXPECT_FALSE(platform.deleteFile(nullptr));

    // Appending creates the file (not its folder) and adds bytes unchanged.
    const std::string log = dir.path() + "\\Errors\\LockLog.dat";
    // Appending creates a missing file but not a missing folder, so this fails until the folder
    // exists.
    EXPECT_FALSE(platform.appendToFile(log.c_str(), "first\r\n"));
    EXPECT_FALSE(dir.exists("Errors"));
    // The folder is made as "errors" while the path says "Errors": the append must find it
    // ignoring case.
    dir.makeDir("errors");
    EXPECT_TRUE(platform.appendToFile(log.c_str(), "first\r\n"));
    // The five bytes include a NUL, so the appended text is taken by length, not up to its first
    // NUL.
    EXPECT_TRUE(platform.appendToFile(log.c_str(), std::string("\xC7\xD1\0\r\n", 5)));
    // 7 bytes from the first append plus 5 from the second make 12.
    EXPECT_EQ(dir.read("errors/LockLog.dat"), std::string("first\r\n\xC7\xD1\0\r\n", 12));
    EXPECT_FALSE(platform.appendToFile(nullptr, "x"));

    // "stale" must be replaced by the file's bytes, not added to.
    std::string bytes = "stale";
    EXPECT_TRUE(platform.readFile(log.c_str(), bytes));
    EXPECT_EQ(bytes, std::string("first\r\n\xC7\xD1\0\r\n", 12));
    dir.write("empty.dat", "");
    // An empty file reads successfully and leaves bytes empty.
    EXPECT_TRUE(platform.readFile(dir.at("empty.dat").c_str(), bytes));
    EXPECT_EQ(bytes, "");
    std::vector<std::string> bad = {dir.at("missing.dat"), dir.at("folder"), dir.at("nodir/x.dat")};
#ifdef _WIN32
    bad.push_back("NUL");
    bad.push_back("CON");
#else
    ASSERT_EQ(::mkfifo(dir.at("pipe").c_str(), 0644), 0);
    bad.push_back(dir.at("pipe"));
    // With no reader, opening a FIFO to write would block; the append must fail at once instead.
    EXPECT_FALSE(platform.appendToFile(dir.at("pipe").c_str(), "y"));  // no reader: must not block
#endif
    for (const std::string& path : bad) {
        // Each failing read starts from "stale" again.
        bytes = "stale";
        EXPECT_FALSE(platform.readFile(path.c_str(), bytes)) << path;
    }
    EXPECT_FALSE(platform.readFile(nullptr, bytes));

    // A read-only file is appended to by no one, and a folder is no file.
    dir.write("ro.log", "x");
    ASSERT_TRUE(setReadOnly(dir.at("ro.log"), true));
    // Appending to a read-only file fails, and the file keeps its one byte.
    EXPECT_FALSE(platform.appendToFile(dir.at("ro.log").c_str(), "y"));
    setReadOnly(dir.at("ro.log"), false);
    EXPECT_EQ(dir.read("ro.log"), "x");
    EXPECT_FALSE(platform.appendToFile(dir.at("folder").c_str(), "y"));
}

}  // namespace
}  // namespace trellis
