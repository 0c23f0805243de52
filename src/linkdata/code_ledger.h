// The wrapper of the client's item-master library ("CodeLedger.dll" in the
// client's common folder). A caller builds a wrapper on its stack for one
// question: the library is loaded with the wrapper and let go with it, so
// nothing stays loaded between requests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace trellis {

// A library loaded through the platform, let go when the handle goes.
class LibraryHandle {
public:
    LibraryHandle(Platform& platform, const std::string& path)
        : platform_(platform), library_(platform.loadLibrary(path.c_str())) {}
    ~LibraryHandle() {
        if (library_ != nullptr) platform_.freeLibrary(library_);
    }
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;

    bool loaded() const { return library_ != nullptr; }

    // The library's function of that name as a pointer of type Fn; null when
    // no library is loaded or it has no such function.
    template <class Fn>
    Fn function(const char* name) const {
        return library_ != nullptr ? reinterpret_cast<Fn>(platform_.libraryFunction(library_, name))
                                   : nullptr;
    }

private:
    Platform& platform_;
    void* library_;
};

// The item-master library: item types, stock existence and exchange codes.
// Each question looks its function up by name; a library that is missing,
// or lacks the function, answers 0.
class ICodeLedger {
public:
    // Loads the library found from the host program's path (libraryPath).
    explicit ICodeLedger(Platform& platform);

    // The library file for a host program path: the folder above the
    // program's folder, then "\Common\CodeLedger.dll". Both '\' and '/' count
    // as separators; a path without one is not cut.
    static std::string libraryPath(const std::string& programPath);

    bool isLoaded() const { return library_.loaded(); }

    // The item type of a code (low byte of the library's answer).
    char getItemType(const char* code);
    // Non-zero when the stock code exists.
    int32_t isExistStock(const char* code);
    // Lets the library write the three-character exchange code of an
    // overseas item into out (4 bytes, zeroed by the caller); returns the
    // library's own result.
    int32_t getExchangeCode(const char* code, char* out);

private:
    LibraryHandle library_;
};

}  // namespace trellis
