// The built library loaded as a client loads it (LoadLibraryA on Windows,
// dlopen elsewhere), for tests that go through the real C boundary.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace trellis::test {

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

    // The export of that name as F, a function type or a function pointer
    // type; null when the library lacks it.
    template <class F>
    auto fn(const char* name) const {
        using Pointer = std::conditional_t<std::is_function_v<F>, F*, F>;
        return reinterpret_cast<Pointer>(symbol(name));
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

    // The export of that name; a missing export fails the test.
    template <class F>
    auto fn(const char* name) {
        auto f = library_.fn<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    LoadedLibrary library_;
};

}  // namespace trellis::test
