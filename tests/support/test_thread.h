// Threads for tests, on both systems: std::thread where the C++ runtime has
// one, CreateThread on Windows, whose runtime (MinGW's win32 thread model,
// the one the DLL is built with) has no std::thread, std::mutex or
// std::condition_variable. Also the two meeting points the thread tests use.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace trellis::test {

// Runs a function on a thread of its own; joined when it goes, unless it
// was joined or detached before.
class TestThread {
public:
    TestThread() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TestThread>>>
    explicit TestThread(F&& work) {
#ifdef _WIN32
        auto* job = new std::function<void()>(std::forward<F>(work));
        handle_ = ::CreateThread(nullptr, 0, run, job, 0, nullptr);
        if (handle_ == nullptr) delete job;
#else
        thread_ = std::thread(std::forward<F>(work));
#endif
    }
    TestThread(TestThread&& other) noexcept { *this = std::move(other); }
    TestThread& operator=(TestThread&& other) noexcept {
        if (joinable()) join();
#ifdef _WIN32
        handle_ = std::exchange(other.handle_, nullptr);
#else
        thread_ = std::move(other.thread_);
#endif
        return *this;
    }
    ~TestThread() {
        if (joinable()) join();
    }

    // False when the thread could not be started, or was joined or detached.
    bool joinable() const {
#ifdef _WIN32
        return handle_ != nullptr;
#else
        return thread_.joinable();
#endif
    }
    void join() {
#ifdef _WIN32
        ::WaitForSingleObject(handle_, INFINITE);
        ::CloseHandle(std::exchange(handle_, nullptr));
#else
        thread_.join();
#endif
    }
    void detach() {
#ifdef _WIN32
        ::CloseHandle(std::exchange(handle_, nullptr));
#else
        thread_.detach();
#endif
    }

private:
#ifdef _WIN32
    static DWORD WINAPI run(void* job) {
        std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(job));
        (*work)();
        return 0;
    }
    HANDLE handle_ = nullptr;
#else
    std::thread thread_;
#endif
};

// Lets the calling thread give up the processor for a moment.
inline void pause() {
#ifdef _WIN32
    ::Sleep(0);
#else
    std::this_thread::yield();
#endif
}

// A one-way signal between threads: wait returns once raise has been called.
class Signal {
public:
#ifdef _WIN32
    Signal() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Signal() { ::CloseHandle(event_); }
    void raise() { ::SetEvent(event_); }
    void wait() { ::WaitForSingleObject(event_, INFINITE); }
    bool raised() { return ::WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
#else
    Signal() = default;
    void raise() {
        std::lock_guard<std::mutex> hold(mutex_);
        raised_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        cv_.wait(hold, [&] { return raised_; });
    }
    bool raised() {
        std::lock_guard<std::mutex> hold(mutex_);
        return raised_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool raised_ = false;
#endif
public:
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
};

// Starts a number of threads at once, so that their first calls meet: each
// waits in arriveAndWait until all have arrived.
class StartLine {
public:
    explicit StartLine(int count) : waiting_(count) {}
    void arriveAndWait() {
        if (--waiting_ == 0) all_.raise();
        all_.wait();
    }

private:
    std::atomic<int> waiting_;
    Signal all_;
};

}  // namespace trellis::test
