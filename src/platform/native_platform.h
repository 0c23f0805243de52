// The backend of the platform seam that this build talks to the operating
// system with. One class with two implementations, linux_platform.cpp and
// win32_platform.cpp, of which a build compiles one. Tests derive their
// platforms from NativePlatform so that they run on either.
//
// Every call that fails for a reason the system gives records it (see
// Platform::lastFailure): the system call and its errno or GetLastError code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ini_platform.h"

namespace trellis {

class NativePlatform : public IniPlatform {
public:
    NativePlatform();
    // Lets go of the started processes that have ended; one still running
    // is left running.
    ~NativePlatform() override;

    uint32_t tickCount() override;
    bool localTime(std::tm& out) override;

    bool getEnv(const char* name, std::string& value) override;
    bool setEnv(const char* name, const char* value) override;

    std::string modulePath() override;

    // On Windows sent to the debugger with OutputDebugStringA. A tester
    // without a debugger sets TRELLIS_DEBUG_OUTPUT: "stderr" writes each
    // message as a line to standard error, any other value names a file that
    // each message is appended to as a line; on Linux a message goes nowhere
    // else. Writing a message leaves lastFailure() as it was.
    void debugOutput(const std::string& message) override;

    // On Linux a path ending in ".dll" that does not exist is tried with ".so".
    void* loadLibrary(const char* path) override;
    void* libraryFunction(void* library, const char* name) override;
    void freeLibrary(void* library) override;

    std::vector<std::string> processNames() override;
    // On Windows CreateProcessA with the program as the application name, so
    // that a folder with a blank in its name can never start another program.
    int64_t startProcess(const std::string& program, const std::vector<std::string>& args) override;
    bool waitProcess(int64_t handle, uint32_t timeoutMs) override;
    void reapProcesses() override;

    // A temporary file that a writer of an INI file made beside it (see
    // rewriteFile for its name).
    struct IniTemporaryFile {
        std::string name;         // without the folder
        int64_t writer = 0;       // the id of the process that made it
        bool writerGone = false;  // that writer has ended: the file was left behind
    };
    // The most characters that a temporary file's name (see rewriteFile)
    // adds to the path of the file it replaces: '.', a process id of up to
    // 10 digits, '.', 8 hex digits, ".tmp". Windows takes the whole path in
    // one call, which refuses more than 259 characters: there a settings
    // file is written only when its path leaves this much room.
    static constexpr size_t kTemporaryNameExtra = 24;
#if defined(_WIN32)
    static constexpr size_t kWriteRoom = kTemporaryNameExtra;
#else
    static constexpr size_t kWriteRoom = 0;  // made relative to its open folder
#endif

    // The temporary files of the writers of the INI file at path, with
    // whether each writer is gone, as the next write of the file tells them
    // (the leftovers it removes). Looks only: takes no lock, removes nothing.
    std::vector<IniTemporaryFile> iniTemporaryFiles(const char* path);

    std::unique_ptr<File> openExclusive(const char* path) override;
    bool deleteFile(const char* path) override;
    bool appendToFile(const char* path, const std::string& bytes) override;
    bool readFile(const char* path, std::string& bytes) override;

#if !defined(_WIN32)
    // Flushes what was written to the open file fd to the storage device
    // (fsync); false, with the reason recorded, when it fails. The INI
    // replace protocol flushes the new content of a file through it before
    // the new file takes the old one's place, so that a test platform can
    // make that flush fail.
    virtual bool flushToDevice(int fd);
#endif

protected:
    // The new content goes to "<file>.<pid>.<8 hex digits>.tmp" beside the
    // file. On Linux the digits are random and the writer holds its
    // temporary file locked (flock) from its creation until it has taken the
    // file's place: one that nobody holds locked was left by a writer that
    // died. On Windows the digits are made from the writing process's start
    // time: one whose process is gone (no such process, or one started at
    // another time under a reused id) was left by a writer that died. Such
    // leftovers go.
    bool rewriteFile(
        const char* path, bool create,
        const std::function<std::string(const std::string& text, bool existed)>& edit) override;
    bool fileStamp(const char* path, FileStamp& stamp) override;
    bool readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) override;
    int64_t fileTimeNow() override;

private:
    // Started processes not yet reaped, by id, with their process handle
    // where the system gives one apart from the id (Windows; null on
    // Linux), and those a wait is waiting for; a wait runs without the
    // module lock, so the table has its own.
    Mutex childrenMutex_;
    std::map<int64_t, void*> children_;
    std::set<int64_t> waiting_;
};

// For the backends and the files they open: records the platform's own
// reason for refusing a call, when there is a platform to keep it; false,
// for a failure path to return.
inline bool refused(Platform* platform, const char* call, const char* why) {
    if (platform != nullptr) platform->recordFailure(PlatformFailure::because(call, why));
    return false;
}

#if !defined(_WIN32)
// Maps a Windows-style path onto the file system: backslashes become slashes,
// a drive prefix ("C:") is dropped, and each component that does not exist as
// written is matched case-insensitively (ASCII letters only) against the
// entries of its folder, since Windows file names ignore case. Windows takes
// its paths as they are.
std::string mapPath(const std::string& windowsPath);
#endif

}  // namespace trellis
