#include "tests/support/wait.h"

#include <windows.h>

#include "platform/pending_events.h"

namespace testing_support {

bool waitFor(const std::function<bool()>& condition, int limitMs) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limitMs);
    while (!condition()) {
        if (GetTickCount64() > deadline) return false;
        // Wakes for the UI thread's next message, or after a short while for a worker's progress.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        platform::letPendingEventsRun();
    }
    return true;
}

}  // namespace testing_support
