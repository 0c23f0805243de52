// A library loaded through the platform seam for as long as a scope needs
// it: LoadLibrary when made, FreeLibrary when it goes.
#pragma once

#include <string>

#include "platform/platform.h"

namespace trellis {

// A library loaded through the platform, let go when the handle goes.
class LibraryHandle {
public:
    // An empty path loads nothing.
    LibraryHandle(Platform& platform, const std::string& path)
        : platform_(platform),
          library_(path.empty() ? nullptr : platform.loadLibrary(path.c_str())) {}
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

}  // namespace trellis
