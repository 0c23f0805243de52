// The security exports through the real C boundary of the built library:
// null arguments give the "nothing done" results, and before any intake the
// services answer without a session.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

class SecurityExports : public ::testing::Test {
protected:
    void SetUp() override {
        lib = ::dlopen(TRELLIS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << ::dlerror();
    }
    void TearDown() override {
        if (lib) ::dlclose(lib);
    }
    template <class F>
    F fn(const char* name) {
        void* p = ::dlsym(lib, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F>(p);
    }
    void* lib = nullptr;
};

TEST_F(SecurityExports, NullArgumentsDoNothing) {
    using Text2 = int32_t (*)(const char*, char*);
    using Text1 = int32_t (*)(const char*);
    char buf[40];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(fn<Text2>("Encrypt_KisaSeed")(nullptr, buf), -1);
    EXPECT_EQ(fn<Text2>("Encrypt_KisaSeed")("A", nullptr), -1);
    EXPECT_EQ(fn<Text2>("Decrypt_KisaSeed")(nullptr, buf), -1);
    EXPECT_EQ(fn<Text2>("Decrypt_KisaSeed")("41", nullptr), -1);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(fn<Text1>("SecureErase")(nullptr), 0);
    EXPECT_EQ(fn<Text1>("EncryptDRM")(nullptr), 0);
    EXPECT_EQ(fn<Text1>("IsIniCheck")(nullptr), 0);
    fn<void (*)(const char*, uint32_t)>("SaveLogFile")(nullptr, 100);
}

TEST_F(SecurityExports, BeforeIntakeTheSessionServicesAnswerZero) {
    EXPECT_EQ(fn<int32_t (*)()>("IsProdServer")(), 0);
    fn<void (*)(int32_t)>("SetOrderPwdLockCount")(3);
    EXPECT_EQ(fn<int32_t (*)()>("GetOrderPwdLockCount")(), 0);
    EXPECT_EQ(fn<int32_t (*)()>("GetMaxLockCount")(), 5);
    char token[40] = {};
    EXPECT_EQ(fn<int32_t (*)(const char*, char*)>("Encrypt_KisaSeed")("early", token), 32);
    EXPECT_EQ(std::strlen(token), 32u);
}

}  // namespace
