// A test platform that makes one chosen call fail. It wraps a TestPlatform
// (`real`) and writes out every operation of the platform seam: each one
// either can fail, and is then counted, the call numbered `failAt` giving the
// failure result of its operation without reaching the system and recording
// its reason ("<operation> failed: injected failure"); or it cannot fail by
// its contract, and is passed on. Since every operation of Platform is
// abstract and this class derives from Platform alone, a new operation of the
// seam leaves it abstract until someone decides here how the new operation
// fails. A sweep runs a piece of work for failAt = 1, 2, ... until a run
// makes fewer calls than failAt.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/test_platform.h"

namespace trellis::test {

class FaultPlatform final : public Platform {
public:
    // The platform every call reaches that is not made to fail: set its
    // clock, environment, program path and process list, read its debug
    // lines there.
    TestPlatform real;

    uint64_t failAt = 0;  // 0: no failure
    uint64_t calls = 0;   // calls counted so far
    std::string failed;   // the operation that was made to fail, empty when none

    void reset(uint64_t at) {
        failAt = at;
        calls = 0;
        failed.clear();
    }

    // The reason a failed operation leaves, as lastFailure() gives it.
    static constexpr const char* kInjected = "injected failure";

    // Counts one call of the operation (a string literal); true when this
    // call is to fail, with its reason recorded as a backend records one.
    bool fails(const char* operation) {
        if (++calls != failAt) return false;
        failed = operation;
        recordFailure(PlatformFailure::because(operation, kInjected));
        return true;
    }

    // Runs a call of the real platform. A failure that it records there
    // becomes this platform's, where the code under test reads it; a call
    // that succeeds leaves this platform's last failure as it was.
    template <class Call>
    auto passOn(Call&& call) -> decltype(call()) {
        const PlatformFailure before = lastFailure();
        real.clearFailure();
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            adopt(before);
        } else {
            auto result = call();
            adopt(before);
            return result;
        }
    }

    // ---- can fail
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
    std::string modulePath() override;
    void* loadLibrary(const char* path) override;
    void* libraryFunction(void* library, const char* name) override;
    std::vector<std::string> processNames() override;
    int64_t startProcess(const std::string& program, const std::vector<std::string>& args) override;
    bool waitProcess(int64_t handle, uint32_t timeoutMs) override;
    std::unique_ptr<File> openExclusive(const char* path) override;
    bool deleteFile(const char* path) override;
    bool appendToFile(const char* path, const std::string& bytes) override;
    bool readFile(const char* path, std::string& bytes) override;

    // ---- cannot fail: no failure result in their contract
    uint32_t tickCount() override;
    void debugOutput(const std::string& message) override;
    void freeLibrary(void* library) override;
    void reapProcesses() override;

private:
    void adopt(const PlatformFailure& before) {
        const PlatformFailure now = real.lastFailure();
        recordFailure(now ? now : before);
    }
};

static_assert(!std::is_abstract_v<FaultPlatform>,
              "a platform operation is not written out in FaultPlatform: decide whether and how "
              "it fails there");

}  // namespace trellis::test
