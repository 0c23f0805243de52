// The Windows backend of the platform seam. Paths are native Windows paths,
// handed to the system as they are (the file system ignores case itself);
// texts are the ANSI code page's bytes (CP949 on a Korean system).
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/profile_platform.h"

namespace trellis {

// The command line that starts program with args: each part as it is, joined
// by blanks, a part quoted (by the rules that CommandLineToArgvW and the C
// runtime split a command line with) when, and only when, it holds a blank, a
// tab or a double quote, or is empty; so no text inside a part can add or
// take away an argument, and a plain command line is left byte for byte.
std::string commandLine(const std::string& program, const std::vector<std::string>& args);

class Win32Platform : public ProfilePlatform {
public:
    Win32Platform() = default;
    ~Win32Platform() override;

    uint32_t tickCount() override;
    bool localTime(std::tm& out) override;

    bool getEnv(const char* name, std::string& value) override;
    bool setEnv(const char* name, const char* value) override;

    std::string modulePath() override;

    // Sent to the debugger with OutputDebugStringA. A tester without a
    // debugger sets TRELLIS_DEBUG_OUTPUT as on Linux: "stderr" writes each
    // message as a line to standard error, any other value names a file that
    // each message is appended to as a line.
    void debugOutput(const std::string& message) override;

    void* loadLibrary(const char* path) override;
    void* libraryFunction(void* library, const char* name) override;
    void freeLibrary(void* library) override;

    std::vector<std::string> processNames() override;
    // CreateProcessA with the program as the application name, so that a
    // folder with a blank in its name can never start another program.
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
    // file, the digits made from the writing process's start time; a
    // temporary file of that form whose process is gone (no such process,
    // or one started at another time under a reused id) was left by a
    // writer that died, and goes.
    bool rewriteFile(const char* path, bool create,
                     const std::function<std::string(const std::string& text, bool existed)>& edit) override;
    bool fileStamp(const char* path, FileStamp& stamp) override;
    bool readFileStamped(const char* path, std::string& bytes, FileStamp& stamp) override;
    int64_t fileTimeNow() override;

private:
    // Started processes not yet ended (id -> handle), and those a wait is
    // waiting for; a wait runs without the module lock, so the table has its own.
    std::mutex childrenMutex_;
    std::map<int64_t, void*> children_;
    std::set<int64_t> waiting_;
};

}  // namespace trellis
