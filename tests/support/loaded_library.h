// The built library loaded as a client loads it (LoadLibraryA on Windows,
// dlopen elsewhere), for tests that go through the real C boundary.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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

// The library the tests load: the build's, or another build of it named by
// TRELLIS_DLL_UNDER_TEST (to measure an older build with the same tests).
inline std::string libraryUnderTest() {
    const char* other = std::getenv("TRELLIS_DLL_UNDER_TEST");
    return other != nullptr && *other != '\0' ? other : TRELLIS_LIBRARY_PATH;
}

// The library loaded by path; unloaded by unload() or at the end of its
// scope, whichever comes first, so that a test can choose the moment.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path = TRELLIS_LIBRARY_PATH) {
#if defined(_WIN32)
        handle_ = reinterpret_cast<void*>(::LoadLibraryA(path.c_str()));
#else
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~LoadedLibrary() { unload(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    void unload() {
        if (handle_ == nullptr) return;
#if defined(_WIN32)
        ::FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
        handle_ = nullptr;
    }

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

    void* handle_ = nullptr;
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
