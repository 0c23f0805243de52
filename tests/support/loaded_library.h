// The built library loaded as a client loads it (LoadLibraryA on Windows,
// dlopen elsewhere), for tests that go through the real C boundary.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "trellis/trellis.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The export `name` with the function type that the public header declares
// for it: the one way the tests name an export they call, so that no test
// writes an export's signature by hand and a call through a stale type
// cannot compile.
#define TRELLIS_EXPORTED(name) (::trellis::test::ExportName<decltype(&::name)>{#name})

namespace trellis::test {

// An export's name and its function pointer type; made by TRELLIS_EXPORTED.
// A table of exports holds these, typed by one of its entries
// (ExportName<decltype(&::GetTeamCode)>): an entry of another type does not
// compile. A null name stands for no export.
template <class F>
struct ExportName {
    static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>,
                  "an export is a function");
    const char* name = nullptr;
};

// The last loader error as text, for a failed test's message.
inline std::string loaderError() {
#if defined(_WIN32)
    return "LoadLibraryA error " + std::to_string(::GetLastError());
#else
    const char* e = dlerror();
    return e != nullptr ? e : "";
#endif
}

class LoadedLibrary {
public:
#if defined(_WIN32)
    LoadedLibrary() : handle_(reinterpret_cast<void*>(::LoadLibraryA(TRELLIS_LIBRARY_PATH))) {}
    ~LoadedLibrary() {
        if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
    }
#else
    LoadedLibrary() : handle_(dlopen(TRELLIS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
#endif
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // The export as the header declares it; null when the library lacks it.
    template <class F>
    F fn(ExportName<F> name) const {
        return reinterpret_cast<F>(symbol(name.name));
    }

private:
    void* symbol(const char* name) const {
        if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
        return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
        return dlsym(handle_, name);
#endif
    }

    void* handle_;
};

// A fixture that loads the library afresh for each test, so that every test
// starts from a newly loaded module.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library_.loaded()) << loaderError(); }

    // The export as the header declares it; a missing export fails the test.
    template <class F>
    F fn(ExportName<F> name) {
        F f = library_.fn(name);
        EXPECT_NE(f, nullptr) << name.name;
        return f;
    }

    LoadedLibrary library_;
};

}  // namespace trellis::test
