#include "platform/pending_events.h"

#include <windows.h>

#include "platform/windows/native_controls.h"

namespace platform {
namespace {

// Static initialisation runs on the thread that starts the program, which is the one of its windows.
const DWORD uiThreadId = GetCurrentThreadId();

}  // namespace

bool isUiThread() { return GetCurrentThreadId() == uiThreadId; }

void letPendingEventsRun() {
    if (!isUiThread()) return;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the message loop that owns it
            return;
        }
        dispatchWindowMessage(message);
    }
}

}  // namespace platform
