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

std::mutex callMutex;
std::condition_variable callFinished;
std::deque<Call*>& pendingCalls() {
    static auto* calls = new std::deque<Call*>;  // never destroyed: workers may wait until the end
    return *calls;
}

}  // namespace

void handToUiThread(const std::function<void()>& task, const std::function<void()>& wakeUiThread) {
    Call call{&task};
    {
        std::lock_guard lock(callMutex);
        pendingCalls().push_back(&call);
    }
    wakeUiThread();
    std::unique_lock lock(callMutex);
    callFinished.wait(lock, [&] { return call.done; });
}

void runQueuedUiCalls() {
    for (;;) {
        Call* call = nullptr;
        {
            std::lock_guard lock(callMutex);
            if (pendingCalls().empty()) return;
            call = pendingCalls().front();
            pendingCalls().pop_front();
        }
        (*call->task)();
        std::lock_guard lock(callMutex);
        call->done = true;
        callFinished.notify_all();
    }
}

}  // namespace platform
