// GoogleTest's Notification (a one-way signal for its own thread helpers)
// for the Windows build, whose C++ runtime (MinGW's win32 thread model) has
// no std::mutex or std::condition_variable for GoogleTest's version of it.
// Included ahead of every file that uses GoogleTest; GTEST_HAS_NOTIFICATION_
// tells GoogleTest's header that the class is there.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

#ifdef __cplusplus
#include <atomic>
#include <chrono>
#include <thread>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : notified_(false) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() { notified_.store(true); }
    void WaitForNotification() {
        while (!notified_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::atomic<bool> notified_;
};

}  // namespace internal
}  // namespace testing
#endif
