#include "platform/ui_call_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform {
namespace {

// One call handed to the UI thread, and its completion.
struct Call {
    const std::function<void()>* task = nullptr;
    bool done = false;
};

// The calls waiting for the UI thread, and the lock and signal of their completion. Never destroyed:
// detached workers may wait on them until the process ends, and destroying a condition variable
// that a thread still waits on blocks the exit for ever.
struct CallQueue {
    std::mutex mutex;
    std::condition_variable finished;
    std::deque<Call*> pending;
};

CallQueue& callQueue() {
    static auto* queue = new CallQueue;
    return *queue;
}

}  // namespace

void handToUiThread(const std::function<void()>& task, const std::function<void()>& wakeUiThread) {
    CallQueue& queue = callQueue();
    Call call{&task};
    {
        std::lock_guard lock(queue.mutex);
        queue.pending.push_back(&call);
    }
    wakeUiThread();
    std::unique_lock lock(queue.mutex);
    queue.finished.wait(lock, [&] { return call.done; });
}

void runQueuedUiCalls() {
    CallQueue& queue = callQueue();
    for (;;) {
        Call* call = nullptr;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.pending.empty()) return;
            call = queue.pending.front();
            queue.pending.pop_front();
        }
        (*call->task)();
        std::lock_guard lock(queue.mutex);
        call->done = true;
        queue.finished.notify_all();
    }
}

}  // namespace platform
