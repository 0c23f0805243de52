/*
 * Implements FaultPlatform's operations: each one that can fail first calls fails(), which counts
 * the call and, on the chosen call, returns its failure result without reaching real; otherwise
 * the call goes to real through passOn, which carries real's recorded failure over. Files opened
 * through openExclusive come back wrapped, so their size, seek, write and flush calls draw on the
 * same counter and can be made to fail in turn. The four operations with no failure result are
 * only passed on.
 */
#include "support/fault_platform.h"

namespace trellis::test {
namespace {

// An opened file whose calls count as the platform's; each can fail.
class FaultFile : public File {
public:
    // Owns the real file and borrows the platform, so the platform must outlive every file it
    // hands out.
    FaultFile(std::unique_ptr<File> real, FaultPlatform& owner)
        : real_(std::move(real)), owner_(owner) {}
    int64_t size() override {
        // A size made to fail gives -1 and never calls the real file.
        return owner_.fails("File::size") ? -1 : owner_.passOn([&] { return real_->size(); });
    }
    bool seek(int64_t offset) override {
        // The && short-circuits: when fails() picks this call, the real seek is not made;
        // otherwise the real file's own result is returned.
        return !owner_.fails("File::seek") && owner_.passOn([&] { return real_->seek(offset); });
    }
    bool write(const void* data, size_t n) override {
        return !owner_.fails("File::write") && owner_.passOn([&] { return real_->write(data, n); });
    }
    bool flush() override {
        return !owner_.fails("File::flush") && owner_.passOn([&] { return real_->flush(); });
    }

private:
    std::unique_ptr<File> real_;
    FaultPlatform& owner_;
};

}  // namespace

// ---- can fail ----------------------------------------------------------------

uint32_t FaultPlatform::iniGetString(const char* section, const char* key, const char* def,
                                     char* out, uint32_t size, const char* file) {
    // An unreadable file reads as a missing one: the default is handed out.
    if (fails("iniGetString")) {
        // With no buffer or no room, nothing is written and 0 is returned; for size 0, size - 1
        // below would otherwise wrap around.
        if (out == nullptr || size == 0) return 0;
        const std::string value = def != nullptr ? def : "";
        // The default is cut to leave room for the terminator: def "abcdef" with size 4 copies
        // "abc", writes the zero at out[3] and returns 3.
        const size_t n = value.size() < size - 1 ? value.size() : size - 1;
        value.copy(out, n);
        out[n] = '\0';
        return static_cast<uint32_t>(n);
    }
    return passOn([&] { return real.iniGetString(section, key, def, out, size, file); });
}

int32_t FaultPlatform::iniGetInt(const char* section, const char* key, int32_t def,
                                 const char* file) {
    // A failed integer read gives back the caller's default, as if the key were absent.
    if (fails("iniGetInt")) return def;
    return passOn([&] { return real.iniGetInt(section, key, def, file); });
}

bool FaultPlatform::iniWriteString(const char* section, const char* key, const char* value,
                                   const char* file) {
    return !fails("iniWriteString") &&
           passOn([&] { return real.iniWriteString(section, key, value, file); });
}

std::unique_ptr<const IniFile> FaultPlatform::iniRead(const char* file) {
    // An unreadable file reads as a missing one: every look-up gets its default.
    if (fails("iniRead")) return real.iniRead(nullptr);
    return passOn([&] { return real.iniRead(file); });
}

bool FaultPlatform::iniWriteAll(const std::vector<IniChange>& changes, const char* file) {
    return !fails("iniWriteAll") && passOn([&] { return real.iniWriteAll(changes, file); });
}

bool FaultPlatform::localTime(std::tm& out) {
    return !fails("localTime") && passOn([&] { return real.localTime(out); });
}

bool FaultPlatform::getEnv(const char* name, std::string& value) {
    return !fails("getEnv") && passOn([&] { return real.getEnv(name, value); });
}

bool FaultPlatform::setEnv(const char* name, const char* value) {
    return !fails("setEnv") && passOn([&] { return real.setEnv(name, value); });
}

std::string FaultPlatform::modulePath() {
    // The program's path cannot be had: an empty path.
    if (fails("modulePath")) return std::string();
    return passOn([&] { return real.modulePath(); });
}

void* FaultPlatform::loadLibrary(const char* path) {
    return fails("loadLibrary") ? nullptr : passOn([&] { return real.loadLibrary(path); });
}

void* FaultPlatform::libraryFunction(void* library, const char* name) {
    return fails("libraryFunction") ? nullptr
                                    : passOn([&] { return real.libraryFunction(library, name); });
}

std::vector<std::string> FaultPlatform::processNames() {
    // The process list cannot be read: no process is seen.
    if (fails("processNames")) return {};
    return passOn([&] { return real.processNames(); });
}

int64_t FaultPlatform::startProcess(const std::string& program,
                                    const std::vector<std::string>& args) {
    // The failure result is a handle of 0.
    return fails("startProcess") ? 0 : passOn([&] { return real.startProcess(program, args); });
}

bool FaultPlatform::waitProcess(int64_t handle, uint32_t timeoutMs) {
    return !fails("waitProcess") && passOn([&] { return real.waitProcess(handle, timeoutMs); });
}

std::unique_ptr<File> FaultPlatform::openExclusive(const char* path) {
    // Counted before real is asked, so this call and the file's later calls are numbered in order:
    // with failAt = 2 the open succeeds and the first call on the file fails.
    if (fails("openExclusive")) return nullptr;
    auto opened = passOn([&] { return real.openExclusive(path); });
    // A null from real is handed back unwrapped; passOn has already adopted the failure real
    // recorded.
    if (!opened) return opened;
    return std::make_unique<FaultFile>(std::move(opened), *this);
}

bool FaultPlatform::deleteFile(const char* path) {
    return !fails("deleteFile") && passOn([&] { return real.deleteFile(path); });
}

bool FaultPlatform::appendToFile(const char* path, const std::string& bytes) {
    return !fails("appendToFile") && passOn([&] { return real.appendToFile(path, bytes); });
}

bool FaultPlatform::readFile(const char* path, std::string& bytes) {
    return !fails("readFile") && passOn([&] { return real.readFile(path, bytes); });
}

// ---- cannot fail -------------------------------------------------------------

uint32_t FaultPlatform::tickCount() { return real.tickCount(); }

// Routed through passOn although it cannot fail, so a failure that real records still reaches this
// platform's lastFailure.
void FaultPlatform::debugOutput(const std::string& message) {
    passOn([&] { real.debugOutput(message); });
}

void FaultPlatform::freeLibrary(void* library) {
    passOn([&] { real.freeLibrary(library); });
}

void FaultPlatform::reapProcesses() {
    passOn([&] { real.reapProcesses(); });
}

}  // namespace trellis::test
