#pragma once
// How long the UI thread was kept from its events: a tick on its event loop every few milliseconds,
// and the longest interval between two ticks. Runs wherever the thread lets its events run (the
// message loop, platform::letPendingEventsRun), on any platform's loop.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/pending_events.h"
#include "tests/support/ui_timer.h"

namespace bench_support {

class UiTicks {
public:
    // Asked for every 10 ms: Windows serves no timer more often than that.
    static constexpr int kPeriodMs = 10;

    // Starts counting from now; the longest interval so far is forgotten. On the UI thread.
    void start() {
        ++generation_;
        running_ = true;
        ticks_ = 0;
        longestMs_ = 0;
        last_ = std::chrono::steady_clock::now();
        arm(generation_);
    }
    // Returns after the next tick, which closes the stretch the thread is in; lets the events run
    // meanwhile when called on the UI thread. From any thread.
    void waitForNextTick() const {
        const int seen = ticks_;
        while (ticks_ == seen) {
            platform::letPendingEventsRun();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Ticks still due from this start are dropped when they come. On the UI thread.
    void stop() { running_ = false; }
    // The longest interval between two ticks (the first counted from start()), in milliseconds. On
    // the UI thread, or after stop().
    double longestGapMs() const { return longestMs_; }

private:
    void arm(unsigned generation) {
        testing_support::runOnUiThreadLater(kPeriodMs, [this, generation] {
            if (!running_ || generation != generation_) return;
            const auto now = std::chrono::steady_clock::now();
            longestMs_ = std::max(longestMs_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
            ++ticks_;
            arm(generation);
        });
    }

    unsigned generation_ = 0;
    bool running_ = false;
    std::atomic<int> ticks_{0};  // read by a waiting worker
    double longestMs_ = 0;
    std::chrono::steady_clock::time_point last_;
};

// Ticks pending on the loop may fire after a benchmark ends, so the one instance lives as long as the
// process.
inline UiTicks& uiTicks() {
    static auto* ticks = new UiTicks;
    return *ticks;
}

}  // namespace bench_support
