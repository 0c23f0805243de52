// The built library loaded through dlopen, as a client loads it, for tests
// that go through the real C boundary.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <type_traits>

namespace trellis::test {

class LoadedLibrary {
public:
    LoadedLibrary() : handle_(dlopen(TRELLIS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // The export of that name as F, a function type or a function pointer
    // type; null when the library lacks it.
    template <class F>
    auto fn(const char* name) const {
        using Pointer = std::conditional_t<std::is_function_v<F>, F*, F>;
        return reinterpret_cast<Pointer>(handle_ != nullptr ? dlsym(handle_, name) : nullptr);
    }

private:
    void* handle_;
};

// A fixture that loads the library afresh for each test, so that every test
// starts from a newly loaded module.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library_.loaded()) << dlerror(); }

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
