// The per-thread blocks of the Windows build and the C++ runtime's thread
// variables kept in them: each thread has its own copy, starting from the
// variable's initial value, and an unload frees every thread's block (also
// of threads still alive) so that the next use starts afresh; exceptions,
// whose runtime state lives there, keep working on every thread. And the
// stack protector's run-time part that the library brings along in place of
// the C runtime's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/native_platform.h"
#include "platform/win32_thread_state.h"
#include "support/test_thread.h"

struct EmulatedVariable {
    uintptr_t size;
    uintptr_t align;
    uintptr_t number;
    const void* initial;
};
extern "C" void* __emutls_get_address(EmulatedVariable* variable);
extern "C" uintptr_t __stack_chk_guard;
extern "C" [[noreturn]] void __stack_chk_fail(void);

namespace trellis::test {
namespace {

const int32_t kInitial[4] = {11, 22, 33, 44};

TEST(ThreadState, RuntimeVariablesAreCopiedPerThreadFromTheirInitialValue) {
    EmulatedVariable withValue{sizeof kInitial, 16, 0, kInitial};
    EmulatedVariable zeroed{24, 8, 0, nullptr};
    auto* mine = static_cast<int32_t*>(__emutls_get_address(&withValue));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mine) % 16, 0u);
    EXPECT_EQ(mine[0], 11);
    EXPECT_EQ(mine[3], 44);
    mine[0] = 99;
    EXPECT_EQ(__emutls_get_address(&withValue), mine) << "one copy per thread";
    EXPECT_NE(withValue.number, 0u);
    auto* zeros = static_cast<unsigned char*>(__emutls_get_address(&zeroed));
    for (int i = 0; i < 24; ++i) EXPECT_EQ(zeros[i], 0) << i;

    int32_t seenElsewhere = -1;
    void* otherCopy = nullptr;
    TestThread([&] {
        auto* theirs = static_cast<int32_t*>(__emutls_get_address(&withValue));
        otherCopy = theirs;
        seenElsewhere = theirs[0];
        theirs[0] = 7;
    }).join();
    EXPECT_NE(otherCopy, mine);
    EXPECT_EQ(seenElsewhere, 11);
    EXPECT_EQ(mine[0], 99);
}

TEST(ThreadState, ReleaseFreesTheBlocksOfLiveThreadsAndStartsAfresh) {
    EmulatedVariable variable{sizeof kInitial, 4, 0, kInitial};
    NativePlatform platform;
    Signal ready, mayEnd;
    int32_t afterRelease = -1;
    TestThread alive([&] {
        static_cast<int32_t*>(__emutls_get_address(&variable))[1] = 5;
        platform.recordFailure(PlatformFailure::because("test", "kept"));
        ready.raise();
        mayEnd.wait();
        // The block went while the thread was alive: it starts anew.
        afterRelease = static_cast<int32_t*>(__emutls_get_address(&variable))[1];
        EXPECT_FALSE(platform.lastFailure());
    });
    ready.wait();
    static_cast<int32_t*>(__emutls_get_address(&variable))[1] = 6;
    platform.recordFailure(PlatformFailure::because("test", "mine"));
    ASSERT_NE(win32::threadState(false), nullptr);

    win32::releaseThreadStates();
    EXPECT_EQ(win32::threadState(false), nullptr);
    EXPECT_FALSE(platform.lastFailure());
    EXPECT_EQ(static_cast<int32_t*>(__emutls_get_address(&variable))[1], 22);
    mayEnd.raise();
    alive.join();
    EXPECT_EQ(afterRelease, 22);
}

TEST(ThreadState, ExceptionsWorkOnManyThreadsAndAfterARelease) {
    for (int round = 0; round < 3; ++round) {
        std::vector<TestThread> threads;
        int caught[4] = {};
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&caught, t] {
                for (int i = 0; i < 50; ++i) {
                    try {
                        throw std::runtime_error("thrown on " + std::to_string(t));
                    } catch (const std::runtime_error& e) {
                        if (std::string(e.what()) == "thrown on " + std::to_string(t)) ++caught[t];
                    }
                }
            });
        for (auto& t : threads) t.join();
        for (int t = 0; t < 4; ++t) EXPECT_EQ(caught[t], 50) << "round " << round;
        win32::releaseThreadStates();
    }
}

// The guard was mixed before main ran (never the constant it starts as),
// and a frame that finds it overwritten ends the process at once with the
// system's code for a stack overrun: no C runtime exit, no message to a
// console the host may not have.
TEST(StackGuardDeathTest, IsMixedAtStartAndAnOverwrittenFrameEndsTheProcessAtOnce) {
    EXPECT_NE(__stack_chk_guard, uintptr_t{0xBB40E64Eu});
    EXPECT_NE(__stack_chk_guard, uintptr_t{0});
    EXPECT_EXIT(
        __stack_chk_fail(), [](int code) { return static_cast<uint32_t>(code) == 0xC0000409u; },
        "");
}

}  // namespace
}  // namespace trellis::test
