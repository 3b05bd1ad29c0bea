#pragma once
// The hook through which a long call made on the user-interface thread keeps the windows painted.

namespace platform {

// True on the thread that runs the program's windows.
bool isUiThread();

// Lets the pending window events of the UI thread run. Does nothing on any other thread.
void letPendingEventsRun();

}  // namespace platform
