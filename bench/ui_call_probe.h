#pragma once
// How long a worker's call waits for the UI thread: a thread of its own calls platform::runOnUiThread
// with nothing to do every few milliseconds and keeps the longest round trip. That is the longest
// stretch the UI thread was busy before it could serve the call, as a click would wait for it: the
// call's message comes before input, and input before paints and timers, so a timer's tick
// (bench/ui_ticks.h) also waits behind paints still pending, which a click does not.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/pending_events.h"
#include "platform/ui_bridge.h"

namespace bench_support {

class UiCallProbe {
public:
    static constexpr int kPeriodMs = 10;

    UiCallProbe() = default;
    UiCallProbe(const UiCallProbe&) = delete;
    UiCallProbe& operator=(const UiCallProbe&) = delete;
    ~UiCallProbe() { stop(); }

    // Starts asking, with no wait measured yet. The UI thread's loop must serve the calls until stop().
    void start() {
        stop();
        longestMs_ = 0;
        asking_ = true;
        answered_ = false;
        thread_ = std::thread([this] {
            while (asking_) {
                const auto asked = std::chrono::steady_clock::now();
                platform::runOnUiThread([] {});
                const auto waitedMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
                longestMs_ = std::max(longestMs_, waitedMs);
                std::this_thread::sleep_for(std::chrono::milliseconds(kPeriodMs));
            }
            answered_ = true;
        });
    }
    // Stops asking and returns once the last call is answered; on the UI thread it serves that call.
    void stop() {
        if (!thread_.joinable()) return;
        asking_ = false;
        while (!answered_) {
            platform::letPendingEventsRun();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
    }
    // The longest wait in milliseconds; read after stop().
    double longestWaitMs() const { return longestMs_; }

private:
    std::atomic<bool> asking_{false};
    std::atomic<bool> answered_{false};
    double longestMs_ = 0;  // the probe's thread writes it; read after the join
    std::thread thread_;
};

}  // namespace bench_support
