/*
 * Bridges worker threads to the UI thread with Qt. The UI thread is the thread of the
 * QCoreApplication instance; with no instance, every call runs on the calling thread. A worker's
 * call goes through the shared call queue, and the UI thread is woken by a queued call to
 * runQueuedUiCalls on the application object.
 */
#include "platform/ui_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <thread>

#include "platform/ui_call_queue.h"

namespace platform {

bool isUiThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void runOnUiThread(const std::function<void()>& task) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr || isUiThread()) {
        task();
        return;
    }
    handToUiThread(task, [app] { QMetaObject::invokeMethod(app, &runQueuedUiCalls, Qt::QueuedConnection); });
}

void letPendingEventsRun() {
    if (isUiThread()) QCoreApplication::processEvents();
}

void runBesideUiThread(const std::function<void()>& task) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr || !isUiThread()) {
        task();
        return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        task();
        done = true;
        // Wakes the loop below, which may be waiting for an event.
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // The worker posts its wake-up after setting the flag, so the loop may already have stopped;
    // join waits until the worker has fully finished.
    worker.join();
}

}  // namespace platform
