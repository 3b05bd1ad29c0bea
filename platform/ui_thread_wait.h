#pragma once
// What runBesideUiThread (platform/pending_events.h) needs of each system's event loop.

#include <atomic>

namespace platform {

// On the UI thread: paints, serves timers and the workers' control calls, but takes no user input,
// until `done` holds after a wakeUiThread().
void serveUiThreadUntil(const std::atomic<bool>& done);

// From any thread: wakes serveUiThreadUntil to look at its flag again.
void wakeUiThread();

}  // namespace platform
