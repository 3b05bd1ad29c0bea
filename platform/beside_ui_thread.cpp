// runBesideUiThread on either system: the task on a thread of its own while the UI thread serves
// everything but input (platform/ui_thread_wait.h).
#include <atomic>
#include <thread>

#include "platform/pending_events.h"
#include "platform/ui_thread_wait.h"

namespace platform {

void runBesideUiThread(const std::function<void()>& task) {
    if (!isUiThread()) {
        task();
        return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        task();
        done = true;
        wakeUiThread();
    });
    serveUiThreadUntil(done);
    worker.join();
}

}  // namespace platform
