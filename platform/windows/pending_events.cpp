#include "platform/pending_events.h"

#include <windows.h>

#include <optional>

#include "platform/ui_thread_wait.h"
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

void serveUiThreadUntil(const std::atomic<bool>& done) {
    // Paint, posted (the UI bridge's calls, timers) and sent messages only: input stays queued.
    constexpr UINT kServed = PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    std::optional<WPARAM> quitCode;
    while (!done) {
        MSG message;
        while (!done && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | kServed)) {
            if (message.message == WM_QUIT) {
                quitCode = message.wParam;  // handed back to the message loop that owns it below
            } else {
                dispatchWindowMessage(message);
            }
        }
        if (!done) MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_PAINT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_TIMER);
    }
    if (quitCode) PostQuitMessage(static_cast<int>(*quitCode));
}

void wakeUiThread() { PostThreadMessageW(uiThreadId, WM_NULL, 0, 0); }

}  // namespace platform
