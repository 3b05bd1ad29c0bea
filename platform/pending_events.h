#pragma once
// The hook through which a long call made on the user-interface thread keeps the windows painted.

#include <functional>

namespace platform {

// True on the thread that runs the program's windows.
bool isUiThread();

// Lets the pending window events of the UI thread run. Does nothing on any other thread.
void letPendingEventsRun();

// Runs `task` on a thread of its own and returns when it has run. Meanwhile the UI thread goes on
// painting the windows and serving the workers' control calls, but takes no user input: clicks and
// keys wait until the task has ended, as they would during a long call. From any other thread it
// runs `task` at once. `task` may use the controls (platform/controls.h), as any worker does.
void runBesideUiThread(const std::function<void()>& task);

}  // namespace platform
