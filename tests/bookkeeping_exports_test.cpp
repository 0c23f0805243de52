// The bookkeeping exports through the built library's C boundary: each one
// reaches the process-wide module, and null pointers do nothing.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

class BookkeepingExportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library = dlopen(TRELLIS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL); }
    static void TearDownTestSuite() {
        if (library != nullptr) dlclose(library);
        library = nullptr;
    }
    void SetUp() override { ASSERT_NE(library, nullptr) << dlerror(); }

    template <class Fn>
    Fn fn(const char* name) {
        void* address = dlsym(library, name);
        EXPECT_NE(address, nullptr) << name;
        return reinterpret_cast<Fn>(address);
    }

    static void* library;
};
void* BookkeepingExportsTest::library = nullptr;

TEST_F(BookkeepingExportsTest, OpenFormList) {
    auto add = fn<void (*)(const char*)>("AddOpenFormScreenList");
    auto close = fn<void (*)(const char*)>("SetCloseOpenForm");
    auto count = fn<int32_t (*)()>("GetOpenFormListCount");
    auto info = fn<void (*)(int32_t, char*, int32_t*, int32_t*)>("GetOpenFormInfoByIndex");
    auto packed = fn<void (*)(char*, int32_t)>("GetOpenFormScreenList");
    auto clear = fn<void (*)()>("ClearOpenFormList");

    clear();
    add("01010000");
    add("01010000");
    close("02020000");
    add(nullptr);
    close(nullptr);
    EXPECT_EQ(count(), 2);

    char screen[8] = {};
    int32_t opens = 0, seconds = 0;
    info(1, screen, &opens, &seconds);
    EXPECT_EQ(std::string(screen, 8), "02020000");
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(seconds, 1);
    info(0, nullptr, nullptr, nullptr);

    char buf[23] = {};
    packed(buf, 22);  // room for one entry and a free byte
    EXPECT_STREQ(buf, "01010000002");
    packed(nullptr, 100);

    clear();
    EXPECT_EQ(count(), 0);
}

TEST_F(BookkeepingExportsTest, TrCallCounter) {
    auto inc = fn<uint32_t (*)(const char*, const char*)>("IncTrCallCount");
    auto get = fn<int32_t (*)(int32_t, char*, int32_t)>("GetTrCallCount");

    uint32_t before = inc("ZZZZZ", "99999999");
    EXPECT_EQ(inc("ZZZZZ", "99999999"), before + 1);
    EXPECT_EQ(inc(nullptr, nullptr), 0u);

    char buf[4096] = {};
    int32_t length = get(0, buf, sizeof buf - 1);
    ASSERT_GE(length, 24);
    std::string report(buf, static_cast<size_t>(length));
    EXPECT_EQ(report.substr(report.size() - 24),
              "ZZZZZ 99999999 " + std::string(7, ' ') + std::to_string(before + 1) + "\n");
    EXPECT_EQ(get(0, nullptr, 10), 0);
}

TEST_F(BookkeepingExportsTest, OnlineCheck) {
    auto set = fn<int32_t (*)(char*)>("SetYRDOnline");
    auto get = fn<int32_t (*)(char*, int32_t)>("GetYRDOnline");
    auto check = fn<int32_t (*)(const char*)>("CheckYRDOnline");

    char list[] = "usashc";
    EXPECT_EQ(set(list), 6);
    EXPECT_STREQ(list, "USASHC");
    char buf[8] = {};
    EXPECT_EQ(get(buf, 7), 6);
    EXPECT_STREQ(buf, "USASHC");
    EXPECT_EQ(check("CHN600000"), 1);
    EXPECT_EQ(check("jpn7203"), 0);

    EXPECT_EQ(set(nullptr), 0);
    EXPECT_EQ(get(nullptr, 5), 0);
    EXPECT_EQ(check(nullptr), 0);
}

}  // namespace
