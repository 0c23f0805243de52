// The Linux backend of the platform seam.
#pragma once

#include <mutex>
#include <set>

#include "platform/profile_platform.h"

namespace trellis {

// Maps a Windows-style path onto the file system: backslashes become slashes,
// a drive prefix ("C:") is dropped, and each component that does not exist as
// written is matched case-insensitively (ASCII letters only) against the
// entries of its folder, since Windows file names ignore case.
std::string mapPath(const std::string& windowsPath);

class LinuxPlatform : public ProfilePlatform {
public:
    LinuxPlatform() = default;
    ~LinuxPlatform() override;

    uint32_t tickCount() override;
    bool localTime(std::tm& out) override;

    bool getEnv(const char* name, std::string& value) override;
    bool setEnv(const char* name, const char* value) override;

    std::string modulePath() override;

    // Discarded unless TRELLIS_DEBUG_OUTPUT is set: "stderr" writes each
    // message as a line to standard error, any other value names a file that
    // each message is appended to as a line.
    void debugOutput(const std::string& message) override;

    // A path ending in ".dll" that does not exist is tried with ".so".
    void* loadLibrary(const char* path) override;
    void* libraryFunction(void* library, const char* name) override;
    void freeLibrary(void* library) override;

    std::vector<std::string> processNames() override;
    int64_t startProcess(const std::string& program,
                         const std::vector<std::string>& args) override;
    bool waitProcess(int64_t handle, uint32_t timeoutMs) override;
    void reapProcesses() override;

    std::unique_ptr<File> openExclusive(const char* path) override;
    bool deleteFile(const char* path) override;
    bool appendToFile(const char* path, const std::string& bytes) override;
    bool readFile(const char* path, std::string& bytes) override;

protected:
    // The new content goes to "<file>.<pid>.<8 hex digits>.tmp" beside the
    // file, locked (flock) by its writer from its creation until it has taken
    // the file's place; a temporary file of that form that nobody holds
    // locked was left by a writer that died, and goes.
    bool rewriteFile(const char* path, bool create,
                     const std::function<std::string(const std::string& text, bool existed)>& edit) override;
    bool fileStamp(const char* path, FileStamp& stamp) override;
    bool readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) override;
    int64_t fileTimeNow() override;

private:
    // Started processes not yet reaped, and those a wait is polling for; a
    // wait runs without the module lock, so the table has its own.
    std::mutex childrenMutex_;
    std::set<int64_t> children_;
    std::set<int64_t> waiting_;
};

}  // namespace trellis
