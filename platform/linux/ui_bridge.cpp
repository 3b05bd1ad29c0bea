/*
 * Lets any thread run work on Qt's UI thread. runOnUiThread runs the task at once when already on
 * that thread or when no application exists; otherwise it queues the task and posts
 * runQueuedUiCalls to the application's thread.
 */
#include "platform/ui_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include "platform/ui_call_queue.h"
#include "platform/ui_thread_wait.h"

namespace platform {

bool isUiThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void runOnUiThread(const std::function<void()>& task) {
    auto* app = QCoreApplication::instance();
    // With no application there is no event loop to post to, so the caller's thread runs the task.
    if (app == nullptr || isUiThread()) {
        task();
        return;
    }
    handToUiThread(task, [app] { QMetaObject::invokeMethod(app, &runQueuedUiCalls, Qt::QueuedConnection); });
}

void letPendingEventsRun() {
    if (isUiThread()) QCoreApplication::processEvents();
}

// WaitForMoreEvents sleeps until an event arrives; wakeUiThread posts one so that done is checked
// again. User input is held back meanwhile.
void serveUiThreadUntil(const std::atomic<bool>& done) {
    while (!done) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void wakeUiThread() {
    // An empty event ends processEvents' wait.
    if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

}  // namespace platform
