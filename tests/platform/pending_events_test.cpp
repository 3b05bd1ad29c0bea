// A long task beside the UI thread: the UI thread goes on serving its timers and the workers' control
// calls until the task has ended, and the task's own control calls are answered; on any other thread
// the task simply runs.

#include "platform/pending_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui_bridge.h"
#include "tests/support/ui_timer.h"

namespace {

// Waits for `flag` off the UI thread; the limit only turns a hang into a failure.
bool becomesTrue(const std::atomic<bool>& flag) {
    for (int i = 0; i < 3000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag;
}

TEST(RunBesideUiThread, TheUiThreadServesTimersAndControlCallsUntilTheTaskEnds) {
    ASSERT_TRUE(platform::isUiThread());
    std::atomic<bool> timerRan{false};
    testing_support::runOnUiThreadLater(0, [&] { timerRan = true; });
    bool sawTimer = false;
    bool answeredOnUiThread = false;
    std::thread::id taskThread;
    platform::runBesideUiThread([&] {
        taskThread = std::this_thread::get_id();
        sawTimer = becomesTrue(timerRan);
        answeredOnUiThread = platform::onUiThread([] { return platform::isUiThread(); });
    });
    EXPECT_TRUE(sawTimer);
    EXPECT_TRUE(answeredOnUiThread);
    EXPECT_NE(taskThread, std::this_thread::get_id());
}

TEST(RunBesideUiThread, OffTheUiThreadTheTaskRunsOnTheCallersThread) {
    std::thread::id caller;
    std::thread::id ran;
    std::thread worker([&] {
        caller = std::this_thread::get_id();
        platform::runBesideUiThread([&] { ran = std::this_thread::get_id(); });
    });
    worker.join();
    EXPECT_EQ(ran, caller);
}

}  // namespace
