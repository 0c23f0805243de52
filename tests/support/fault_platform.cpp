#include "support/fault_platform.h"

namespace trellis::test {
namespace {

// An opened file whose calls count as the platform's.
class FaultFile : public File {
public:
    FaultFile(std::unique_ptr<File> real, FaultPlatform& owner)
        : real_(std::move(real)), owner_(owner) {}
    int64_t size() override { return owner_.fails("File::size") ? -1 : real_->size(); }
    bool seek(int64_t offset) override {
        return !owner_.fails("File::seek") && real_->seek(offset);
    }
    bool write(const void* data, size_t n) override {
        return !owner_.fails("File::write") && real_->write(data, n);
    }
    bool flush() override { return !owner_.fails("File::flush") && real_->flush(); }

private:
    std::unique_ptr<File> real_;
    FaultPlatform& owner_;
};

}  // namespace

uint32_t FaultPlatform::iniGetString(const char* section, const char* key, const char* def,
                                     char* out, uint32_t size, const char* file) {
    // An unreadable file reads as a missing one: the default is handed out.
    if (fails("iniGetString")) {
        if (out == nullptr || size == 0) return 0;
        const std::string value = def != nullptr ? def : "";
        const size_t n = value.size() < size - 1 ? value.size() : size - 1;
        value.copy(out, n);
        out[n] = '\0';
        return static_cast<uint32_t>(n);
    }
    return TestPlatform::iniGetString(section, key, def, out, size, file);
}

int32_t FaultPlatform::iniGetInt(const char* section, const char* key, int32_t def,
                                 const char* file) {
    if (fails("iniGetInt")) return def;
    return TestPlatform::iniGetInt(section, key, def, file);
}

bool FaultPlatform::iniWriteString(const char* section, const char* key, const char* value,
                                   const char* file) {
    return !fails("iniWriteString") && TestPlatform::iniWriteString(section, key, value, file);
}

std::unique_ptr<const IniFile> FaultPlatform::iniRead(const char* file) {
    // An unreadable file reads as a missing one: every look-up gets its default.
    if (fails("iniRead")) return TestPlatform::iniRead(nullptr);
    return TestPlatform::iniRead(file);
}

bool FaultPlatform::iniWriteAll(const std::vector<IniChange>& changes, const char* file) {
    return !fails("iniWriteAll") && TestPlatform::iniWriteAll(changes, file);
}

bool FaultPlatform::localTime(std::tm& out) {
    return !fails("localTime") && TestPlatform::localTime(out);
}

bool FaultPlatform::getEnv(const char* name, std::string& value) {
    return !fails("getEnv") && TestPlatform::getEnv(name, value);
}

bool FaultPlatform::setEnv(const char* name, const char* value) {
    return !fails("setEnv") && TestPlatform::setEnv(name, value);
}

void* FaultPlatform::loadLibrary(const char* path) {
    return fails("loadLibrary") ? nullptr : TestPlatform::loadLibrary(path);
}

void* FaultPlatform::libraryFunction(void* library, const char* name) {
    return fails("libraryFunction") ? nullptr : TestPlatform::libraryFunction(library, name);
}

int64_t FaultPlatform::startProcess(const std::string& program,
                                    const std::vector<std::string>& args) {
    return fails("startProcess") ? 0 : TestPlatform::startProcess(program, args);
}

bool FaultPlatform::waitProcess(int64_t handle, uint32_t timeoutMs) {
    return !fails("waitProcess") && TestPlatform::waitProcess(handle, timeoutMs);
}

std::unique_ptr<File> FaultPlatform::openExclusive(const char* path) {
    if (fails("openExclusive")) return nullptr;
    auto real = TestPlatform::openExclusive(path);
    if (!real) return real;
    return std::make_unique<FaultFile>(std::move(real), *this);
}

bool FaultPlatform::deleteFile(const char* path) {
    return !fails("deleteFile") && TestPlatform::deleteFile(path);
}

bool FaultPlatform::appendToFile(const char* path, const std::string& bytes) {
    return !fails("appendToFile") && TestPlatform::appendToFile(path, bytes);
}

bool FaultPlatform::readFile(const char* path, std::string& bytes) {
    return !fails("readFile") && TestPlatform::readFile(path, bytes);
}

}  // namespace trellis::test
