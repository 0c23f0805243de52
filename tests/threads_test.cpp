// Calls from several threads: the module lock, the process-wide module made
// once, concurrent use of link data, TR counts, accounts and the clock, and
// the module's teardown at unload and at process exit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/module_lock.h"
#include "support/linkdata_items.h"
#include "support/loaded_library.h"
#include "support/module_fixture.h"
#include "support/test_thread.h"

namespace trellis::test {
namespace {

// Whether another thread could take the module lock right now.
bool lockFreeForOthers() {
    bool taken = false;
    TestThread other([&] {
        taken = tryLockModule();
        if (taken) unlockModule();
    });
    other.join();
    return taken;
}

// ---- the lock around long work ---------------------------------------------

// A platform whose opened files stop in their first write until released,
// so that a test can look at the lock while an erase is in its passes.
class StallingPlatform : public TestPlatform {
public:
    Signal inWrite, mayGoOn;

    std::unique_ptr<File> openExclusive(const char* path) override {
        auto real = TestPlatform::openExclusive(path);
        if (!real) return real;
        return std::make_unique<StallingFile>(std::move(real), *this);
    }

private:
    class StallingFile : public File {
    public:
        StallingFile(std::unique_ptr<File> real, StallingPlatform& owner)
            : real_(std::move(real)), owner_(owner) {}
        int64_t size() override { return real_->size(); }
        bool seek(int64_t offset) override { return real_->seek(offset); }
        bool write(const void* data, size_t n) override {
            if (!stalled_) {
                stalled_ = true;
                owner_.inWrite.raise();
                owner_.mayGoOn.wait();
            }
            return real_->write(data, n);
        }
        bool flush() override { return real_->flush(); }

    private:
        std::unique_ptr<File> real_;
        StallingPlatform& owner_;
        bool stalled_ = false;
    };
};

TEST(ModuleLock, SecureErasePassesRunWithoutTheLock) {
    TempDir dir{"trellis-threads"};
    const std::string path = dir.at("victim.dat");
    for (int holds : {1, 2}) {
        dir.write("victim.dat", std::string(4096, 'x'));
        StallingPlatform platform;
        Module module(platform);
        int32_t result = -1;
        unsigned depthAfter = 0;
        TestThread eraser([&] {
            // As an export holds it; twice for a call nested in another.
            for (int i = 0; i < holds; ++i) lockModule();
            result = module.security.SecureErase(path.c_str());
            depthAfter = moduleLockDepth();
            for (int i = 0; i < holds; ++i) unlockModule();
        });
        platform.inWrite.wait();
        // A single hold is given up during the passes; a nested call keeps
        // the lock, since its outer export may rely on it.
        EXPECT_EQ(lockFreeForOthers(), holds == 1) << holds << " holds";
        platform.mayGoOn.raise();
        eraser.join();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(depthAfter, static_cast<unsigned>(holds));
        EXPECT_FALSE(dir.exists("victim.dat"));
        EXPECT_TRUE(lockFreeForOthers());
    }
}

TEST(ModuleLock, IsRecursivePerThreadAndExclusiveBetweenThreads) {
    EXPECT_EQ(moduleLockDepth(), 0u);
    lockModule();
    lockModule();
    EXPECT_EQ(moduleLockDepth(), 2u);
    EXPECT_FALSE(lockFreeForOthers());
    unlockModule();
    EXPECT_FALSE(lockFreeForOthers());
    unlockModule();
    EXPECT_TRUE(lockFreeForOthers());
    {
        ModuleLockRelease release;  // not held: nothing to give up
        EXPECT_EQ(moduleLockDepth(), 0u);
    }
    EXPECT_EQ(moduleLockDepth(), 0u);
}

// ---- the process-wide module through the C boundary -------------------------

class ThreadedLibraryTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        set = fn(TRELLIS_EXPORTED(SetLinkDataItem));
        get = fn(TRELLIS_EXPORTED(GetLinkDataItem));
        list = fn(TRELLIS_EXPORTED(GetLinkDataList));
        ASSERT_TRUE(set && get && list);
    }

    std::string valueFor(const std::string& key) {
        TrellisLinkDataItem item = linkItem(key);
        return get(&item) >= 0 ? valueOf(item) : "<missing>";
    }

    std::string fullList() {
        std::vector<char> buf(1 << 20);
        const int32_t n = list(buf.data(), static_cast<uint32_t>(buf.size() - 1));
        return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
    }

    decltype(&::SetLinkDataItem) set = nullptr;
    decltype(&::GetLinkDataItem) get = nullptr;
    decltype(&::GetLinkDataList) list = nullptr;
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(ThreadedLibraryTest, FirstCallsOfManyThreadsMakeOneModule) {
    // The library is freshly loaded: the first calls of these threads race
    // to make the module, and every store must land in the one that stays.
    constexpr int kThreads = 8;
    StartLine start(kThreads);
    std::vector<TestThread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            TrellisLinkDataItem item =
                linkItem("FIRST_" + std::to_string(t), "V" + std::to_string(t));
            start.arriveAndWait();
            set(&item);
        });
    }
    for (auto& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(valueFor("FIRST_" + std::to_string(t)), "V" + std::to_string(t));
}

TEST_F(ThreadedLibraryTest, ConcurrentLinkDataTrCountsAccountsAndClock) {
    auto inc = fn(TRELLIS_EXPORTED(IncTrCallCount));
    auto report = fn(TRELLIS_EXPORTED(GetTrCallCount));
    auto addWithName = fn(TRELLIS_EXPORTED(AddAccountWithName));
    auto add = fn(TRELLIS_EXPORTED(AddAccount));
    auto remove = fn(TRELLIS_EXPORTED(DeleteAccount));
    auto count = fn(TRELLIS_EXPORTED(GetAccountCount));
    auto password = fn(TRELLIS_EXPORTED(GetAccountPassword));
    auto hostDate = fn(TRELLIS_EXPORTED(GetHostDate));
    auto hostTime = fn(TRELLIS_EXPORTED(GetHostTime));
    ASSERT_TRUE(inc && report && addWithName && add && remove && count && password && hostDate &&
                hostTime);
    ASSERT_EQ(addWithName("11111111111", "pw1", "First"), 1);
    ASSERT_EQ(addWithName("22222222222", "pw2", "Second"), 1);

    constexpr int kThreads = 6;
    constexpr int kKeys = 12;
    constexpr int kRounds = 2000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::atomic<int> failures{0};
    std::vector<int> rounds(kThreads, 0);
    StartLine start(kThreads);
    std::vector<TestThread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string own = "9" + std::string(9, static_cast<char>('0' + t)) + "9";
            const std::string tr = "TR" + std::to_string(t);
            start.arriveAndWait();
            int r = 0;
            for (; r < kRounds && std::chrono::steady_clock::now() < deadline; ++r) {
                // Own keys, each holding the round that last wrote it; one
                // key every thread writes.
                for (int k = 0; k < kKeys; ++k) {
                    TrellisLinkDataItem item = linkItem(
                        "T" + std::to_string(t) + "_K" + std::to_string(k), std::to_string(r));
                    if (set(&item) < 0) ++failures;
                }
                TrellisLinkDataItem shared = linkItem("SHARED", std::to_string(t));
                set(&shared);
                inc(tr.c_str(), "0100");
                // Accounts: the two fixed ones stay while each thread adds
                // and removes one of its own.
                char out[64] = {};
                if (password("22222222222", out, sizeof out) != 3 || std::string(out) != "pw2")
                    ++failures;
                if (add(own.c_str(), "x") != 1 || remove(own.c_str()) != 1) ++failures;
                if (count() < 2) ++failures;
                char date[16] = {}, time[16] = {};
                hostDate(date, sizeof date);
                hostTime(time, sizeof time);
                if (r % 50 == 0) {
                    std::vector<char> buf(1 << 16);
                    list(buf.data(), static_cast<uint32_t>(buf.size() - 1));
                    report(0, buf.data(), static_cast<int32_t>(buf.size() - 1));
                }
            }
            rounds[t] = r;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);

    // Every key is listed once and holds the last value its thread wrote.
    const std::string listed = fullList();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_GT(rounds[t], 0);
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "T" + std::to_string(t) + "_K" + std::to_string(k);
            EXPECT_EQ(occurrences(listed, "\r" + key + "\r"), 1u) << key;
            EXPECT_EQ(valueFor(key), std::to_string(rounds[t] - 1)) << key;
        }
    }
    EXPECT_EQ(occurrences(listed, "\rSHARED\r"), 1u);
    // Every count adds up: one more call reports the rounds plus one.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(inc(("TR" + std::to_string(t)).c_str(), "0100"),
                  static_cast<uint32_t>(rounds[t] + 1))
            << t;
    EXPECT_EQ(count(), 2);
}

TEST_F(ThreadedLibraryTest, ConcurrentCallsOfExportsThatReturnNothing) {
    // Exports without a result hold the module lock as the others do: no
    // open of a screen is lost, however the threads' calls meet.
    auto open = fn(TRELLIS_EXPORTED(AddOpenFormScreenList));
    auto close = fn(TRELLIS_EXPORTED(SetCloseOpenForm));
    auto setUse = fn(TRELLIS_EXPORTED(SetUseAccount));
    auto forms = fn(TRELLIS_EXPORTED(GetOpenFormListCount));
    auto info = fn(TRELLIS_EXPORTED(GetOpenFormInfoByIndex));
    auto addWithName = fn(TRELLIS_EXPORTED(AddAccountWithName));
    auto getUse = fn(TRELLIS_EXPORTED(GetUseAccount));
    ASSERT_TRUE(open && close && setUse && forms && info && addWithName && getUse);
    fn(TRELLIS_EXPORTED(ClearOpenFormList))();
    ASSERT_EQ(addWithName("11111111111", "pw1", "First"), 1);

    constexpr int kThreads = 6;
    constexpr int kRounds = 3000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<int> rounds(kThreads, 0);
    StartLine start(kThreads);
    std::vector<TestThread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string own = "SCREEN0" + std::to_string(t);
            start.arriveAndWait();
            int r = 0;
            for (; r < kRounds && std::chrono::steady_clock::now() < deadline; ++r) {
                open(own.c_str());
                open("SHARED00");
                close(own.c_str());
                setUse("11111111111", r % 2);
            }
            rounds[t] = r;
        });
    }
    for (auto& t : threads) t.join();

    ASSERT_EQ(forms(), kThreads + 1);
    int total = 0;
    for (int t = 0; t < kThreads; ++t) total += rounds[t];
    for (int32_t i = 0; i < forms(); ++i) {
        char screen[9] = {};
        int32_t opened = -1, seconds = -1;
        info(i, screen, &opened, &seconds);
        const std::string name(screen);
        if (name == "SHARED00") {
            EXPECT_EQ(opened, total);
        } else {
            ASSERT_EQ(name.substr(0, 7), "SCREEN0");
            const int t = name[7] - '0';
            ASSERT_TRUE(t >= 0 && t < kThreads) << name;
            EXPECT_EQ(opened, rounds[t]) << name;
        }
    }
    setUse("11111111111", 1);
    EXPECT_EQ(getUse("11111111111"), 1);
}

// ---- teardown ---------------------------------------------------------------

TEST(ModuleTeardown, UnloadDropsTheModuleAndALaterLoadStartsAfresh) {
    for (int load = 0; load < 3; ++load) {
        LoadedLibrary library;
        ASSERT_TRUE(library.loaded()) << loaderError();
        auto set = library.fn(TRELLIS_EXPORTED(SetLinkDataItem));
        auto get = library.fn(TRELLIS_EXPORTED(GetLinkDataItem));
        TrellisLinkDataItem probe = linkItem("KEPT_ACROSS_LOADS");
        EXPECT_EQ(get(&probe), -1) << "load " << load << " found the last load's item";
        TrellisLinkDataItem item = linkItem("KEPT_ACROSS_LOADS", "1");
        EXPECT_EQ(set(&item), 0);
    }
}

// LeakSanitizer's exit-time scan stops the world with ptrace, and it fails
// (it does not report a leak, it crashes its own tracer) when other threads
// are still busy allocating at that moment. The child that exits with calling
// threads turns the scan off for itself through the runtime's hook; every
// other test keeps it.
std::atomic<bool> g_exitWithBusyThreads{false};
}  // namespace
}  // namespace trellis::test

extern "C" __attribute__((used, visibility("default"))) int __lsan_is_turned_off() {
    return trellis::test::g_exitWithBusyThreads.load() ? 1 : 0;
}

namespace trellis::test {
namespace {

// The child process of a death test: uses the library, then ends the process
// with the library still loaded, from the main thread and with other threads
// of the host still calling in.
void useLibraryThenExit(bool otherThreadsRunning) {
    static LoadedLibrary* library = new LoadedLibrary;  // never unloaded
    if (!library->loaded()) std::_Exit(3);
    auto set = library->fn(TRELLIS_EXPORTED(SetLinkDataItem));
    auto add = library->fn(TRELLIS_EXPORTED(AddAccount));
    for (int i = 0; i < 50; ++i) {
        TrellisLinkDataItem item = linkItem("EXIT_" + std::to_string(i), "v");
        set(&item);
    }
    add("11111111111", "pw");
    if (otherThreadsRunning) {
        g_exitWithBusyThreads = true;
        for (int t = 0; t < 3; ++t) {
            TestThread([set, t] {
                for (int i = 0;; ++i) {
                    TrellisLinkDataItem item =
                        linkItem("LATE_" + std::to_string(t), std::to_string(i));
                    set(&item);
                }
            }).detach();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::exit(0);
}

TEST(ModuleTeardownDeathTest, ProcessExitsCleanlyWithTheLibraryLoaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(useLibraryThenExit(false), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(useLibraryThenExit(true), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace trellis::test
