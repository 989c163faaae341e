// A watchdog on its own thread: if the storm's current step does not return within the limit, the
// event loop is stuck or gone, so no timer of the game's thread could report it; the watchdog prints
// the seed and the step and aborts the test.
#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace storm {

class Watchdog
{
public:
    explicit Watchdog(std::chrono::milliseconds limit) : limit_(limit), thread_([this] { watch(); }) {}

    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // A new step begins; `what` names it, seed included, for the report.
    void beat(const QByteArray &what)
    {
        std::lock_guard lock(mutex_);
        what_ = what;
        ++beats_;
        last_ = std::chrono::steady_clock::now();
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, std::chrono::milliseconds(200));
            if (stop_ || beats_ == 0)
                continue;
            if (std::chrono::steady_clock::now() - last_ > limit_) {
                std::fprintf(stderr, "FAIL! storm watchdog: a step did not return within %lld ms: %s\n",
                             static_cast<long long>(limit_.count()), what_.constData());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    QByteArray what_;
    quint64 beats_ = 0;
    std::chrono::steady_clock::time_point last_{};
    bool stop_ = false;
    std::thread thread_; // last: it starts watching once every member above is ready
};

} // namespace storm
