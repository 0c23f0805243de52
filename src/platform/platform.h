// The platform seam: everything Trellis asks of the operating system.
//
// Each group stands for the Windows calls the library was written against,
// with their semantics: paths are Windows-style ("C:\client\user\EnvSet.ini"
// or "/opt/client\user\EnvSet.ini"), texts are CP949 bytes. The Linux backend
// maps paths onto the file system in one place (see NativePlatform); tests
// derive from it and override what they must control.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trellis {

// An open regular file, for in-place overwriting (secure erase).
class File {
public:
    virtual ~File() = default;
    // Size in bytes, or -1 on failure.
    virtual int64_t size() = 0;
    virtual bool seek(int64_t offset) = 0;
    // Writes all n bytes at the current position; false on any failure.
    virtual bool write(const void* data, size_t n) = 0;
    // Flushes written data to the storage device.
    virtual bool flush() = 0;
};

// One change of an INI file, as one WritePrivateProfileString call makes it:
// key=value in section; without a key the whole section goes, without a
// value the key.
struct IniChange {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

// An INI file as it was when it was read, for many look-ups in a row: each
// answers as the platform's iniGetString / iniGetInt on the file then would
// (a missing file answers every look-up with its default).
class IniFile {
public:
    virtual ~IniFile() = default;
    virtual uint32_t getString(const char* section, const char* key, const char* def, char* out,
                               uint32_t size) const = 0;
    virtual int32_t getInt(const char* section, const char* key, int32_t def) const = 0;
    // The key names of section that a read with a null key lists.
    virtual std::vector<std::string> keys(const char* section) const = 0;
};

// Why a platform call failed: the system call that did and the system's
// code for it (errno, or GetLastError on Windows), or, where the platform
// refused without asking the system, its own reason. Trivially copyable, so
// that it can be kept per thread like the codes it carries.
struct PlatformFailure {
    enum class Source : uint8_t {
        kNone,     // nothing failed
        kErrno,    // code is an errno value
        kWindows,  // code is a GetLastError value
        kText,     // no code: detail says why
    };
    Source source = Source::kNone;
    const char* call = "";  // the system call or platform function, a string literal
    int64_t code = 0;
    char detail[160] = {};  // the system's own words for the code, or the platform's reason

    static PlatformFailure ofErrno(const char* call, int code);
    static PlatformFailure ofWindows(const char* call, uint32_t code);
    static PlatformFailure because(const char* call, const char* why);

    explicit operator bool() const { return source != Source::kNone; }
    // One line for the debug output: "open failed: errno 13 (Permission
    // denied)", "CreateFileA failed: error 32", "openExclusive failed:
    // read-only file"; empty when nothing failed.
    std::string text() const;
};

class Platform {
public:
    virtual ~Platform();

    // ---- failures
    // The reason of the last failure that a call of this platform recorded
    // on the calling thread (nothing when none did): read it right after a
    // call failed, as GetLastError is read. A call that succeeds leaves it
    // as it was.
    PlatformFailure lastFailure() const;
    // Records a failure as the calling thread's last one; backends, and the
    // files they open, call it on every failure path.
    void recordFailure(const PlatformFailure& failure);
    // Forgets the calling thread's last failure, so that a reason read after
    // a series of calls belongs to one of them.
    void clearFailure() { recordFailure(PlatformFailure{}); }

    // ---- profile (INI) files: GetPrivateProfileString/Int, WritePrivateProfileString
    // Copies the value (or `def` when the key or file is missing) into out,
    // at most size - 1 bytes plus a NUL, and returns the number of bytes copied.
    virtual uint32_t iniGetString(const char* section, const char* key, const char* def, char* out,
                                  uint32_t size, const char* file) = 0;
    // Reads the value's first 29 bytes as the system's conversion does:
    // leading blanks, an optional sign, an optional base prefix ("0x" or "0X"
    // hexadecimal, "0o" octal, "0b" binary) and the digits of that base up to
    // the first other character, wrapping at 32 bits ("42A9" is 42, "B4" is
    // 0); `def` when the key or the file is missing or the value is empty.
    virtual int32_t iniGetInt(const char* section, const char* key, int32_t def,
                              const char* file) = 0;
    // Writes key=value; a null key deletes the section, a null value the key.
    // Never creates a directory. Returns false when nothing could be written,
    // with the reason recorded (a null section or file, or a line break in a
    // name, is refused).
    virtual bool iniWriteString(const char* section, const char* key, const char* value,
                                const char* file) = 0;
    // The file read once for many look-ups (a null file reads as a missing
    // one); never null.
    virtual std::unique_ptr<const IniFile> iniRead(const char* file) = 0;
    // Makes the changes in order, as many iniWriteString calls would, but
    // replaces the file once: another reader sees all of them or none. A
    // change with a line break in a name refuses the whole batch. Returns
    // false when nothing could be written.
    virtual bool iniWriteAll(const std::vector<IniChange>& changes, const char* file) = 0;

    // ---- clock: GetTickCount, local time
    // Milliseconds since system start, wrapping at 2^32.
    virtual uint32_t tickCount() = 0;
    // Current local calendar time; false when the conversion fails.
    virtual bool localTime(std::tm& out) = 0;

    // ---- environment: GetEnvironmentVariable, SetEnvironmentVariable
    // True and the value when the variable exists.
    virtual bool getEnv(const char* name, std::string& value) = 0;
    virtual bool setEnv(const char* name, const char* value) = 0;

    // ---- module path: GetModuleFileName(NULL), the host program's own file
    // Empty when it cannot be had.
    virtual std::string modulePath() = 0;

    // ---- debug output: OutputDebugString; the bytes are sent as given
    virtual void debugOutput(const std::string& message) = 0;

    // ---- libraries: LoadLibrary, GetProcAddress, FreeLibrary
    virtual void* loadLibrary(const char* path) = 0;
    virtual void* libraryFunction(void* library, const char* name) = 0;
    virtual void freeLibrary(void* library) = 0;

    // ---- processes: toolhelp snapshot, CreateProcess, WaitForSingleObject
    // The executable file names (no folder) of the running processes; none
    // when the list cannot be read.
    virtual std::vector<std::string> processNames() = 0;
    // Starts `program` with the argument vector `args` (program name not
    // included), no shell. Returns a process handle (> 0) or 0 on failure.
    virtual int64_t startProcess(const std::string& program,
                                 const std::vector<std::string>& args) = 0;
    // Waits up to timeoutMs for the process; true when it has ended (and is
    // reaped). A process still running stays tracked and is reaped later.
    // A handle that is not (or no longer) tracked gives false.
    virtual bool waitProcess(int64_t handle, uint32_t timeoutMs) = 0;
    // Reaps every started process that has ended since; never blocks.
    virtual void reapProcesses() = 0;

    // ---- files
    // Opens an existing regular file for reading and writing without sharing;
    // null when it is missing, not a regular file, read-only or held by
    // another opener. Never blocks.
    virtual std::unique_ptr<File> openExclusive(const char* path) = 0;
    virtual bool deleteFile(const char* path) = 0;
    // Appends bytes to a file, creating it when missing (not its folder).
    virtual bool appendToFile(const char* path, const std::string& bytes) = 0;
    // Reads a whole file; false when it cannot be read.
    virtual bool readFile(const char* path, std::string& bytes) = 0;

    // Formats the current local time with strftime; empty when the result
    // does not fit in 128 bytes or the format is null. Nothing when the local
    // time cannot be had.
    std::optional<std::string> formatLocalTime(const char* format);
};

}  // namespace trellis
