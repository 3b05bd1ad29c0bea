#pragma once
// The hand-over of a worker's call to the UI thread, shared by both systems' bridges
// (platform/ui_bridge.h). It goes through a queue and a mutex of our own, not through data that the
// windowing system carries from thread to thread, so that every tool that follows the threads
// (ThreadSanitizer among them) sees the task's writes before the UI thread runs it and the UI
// thread's writes before the worker goes on. The system's part is only to wake the UI thread.

#include <functional>

namespace platform {

// From a worker: queues `task`, calls `wakeUiThread` (which must make the UI thread call
// runQueuedUiCalls soon) and returns when the task has run.
void handToUiThread(const std::function<void()>& task, const std::function<void()>& wakeUiThread);

// On the UI thread: runs every queued task, oldest first.
void runQueuedUiCalls();

}  // namespace platform
