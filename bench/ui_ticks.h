#pragma once
// How long the UI thread was kept from its events: a tick on its event loop every few milliseconds,
// and the longest interval between two ticks. Runs wherever the thread lets its events run (the
// message loop, platform::letPendingEventsRun), on any platform's loop.

#include <algorithm>
#include <chrono>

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
    // Ticks still due from this start are dropped when they come.
    void stop() { running_ = false; }
    // Ticks since start().
    int ticks() const { return ticks_; }
    // The longest interval between two ticks (the first counted from start()), in milliseconds.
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
    int ticks_ = 0;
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
