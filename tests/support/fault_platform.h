// A test platform that makes one chosen call fail: every call of a primitive
// that can fail (INI read and write, a file read for many look-ups, changes
// written together, file read, append, delete, exclusive
// open and the opened file's size, seek, write and flush, library load and
// look-up, process start and wait, local time, environment) is counted, and
// the call numbered `failAt` gives the failure result of its primitive
// without reaching the system, and records its reason
// ("<primitive> failed: injected failure"). A sweep runs a piece of work for failAt = 1,
// 2, ... until a run makes fewer calls than failAt.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace trellis::test {

class FaultPlatform : public TestPlatform {
public:
    uint64_t failAt = 0;  // 0: no failure
    uint64_t calls = 0;   // calls counted so far
    std::string failed;   // the primitive that was made to fail, empty when none

    void reset(uint64_t at) {
        failAt = at;
        calls = 0;
        failed.clear();
    }

    // The reason a failed primitive leaves, as lastFailure() gives it.
    static constexpr const char* kInjected = "injected failure";

    // Counts one call of the primitive (a string literal); true when this
    // call is to fail, with its reason recorded as a backend records one.
    bool fails(const char* primitive) {
        if (++calls != failAt) return false;
        failed = primitive;
        recordFailure(PlatformFailure::because(primitive, kInjected));
        return true;
    }

    uint32_t iniGetString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* file) override;
    int32_t iniGetInt(const char* section, const char* key, int32_t def, const char* file) override;
    bool iniWriteString(const char* section, const char* key, const char* value,
                        const char* file) override;
    std::unique_ptr<const IniFile> iniRead(const char* file) override;
    bool iniWriteAll(const std::vector<IniChange>& changes, const char* file) override;
    bool localTime(std::tm& out) override;
    bool getEnv(const char* name, std::string& value) override;
    bool setEnv(const char* name, const char* value) override;
    void* loadLibrary(const char* path) override;
    void* libraryFunction(void* library, const char* name) override;
    int64_t startProcess(const std::string& program, const std::vector<std::string>& args) override;
    bool waitProcess(int64_t handle, uint32_t timeoutMs) override;
    std::unique_ptr<File> openExclusive(const char* path) override;
    bool deleteFile(const char* path) override;
    bool appendToFile(const char* path, const std::string& bytes) override;
    bool readFile(const char* path, std::string& bytes) override;
};

}  // namespace trellis::test
