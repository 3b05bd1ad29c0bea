#pragma once
// A timer on the UI thread's event loop, for tests that check the windows keep running while the
// UI thread waits inside a call.

#include <functional>

namespace testing_support {

// Runs `task` once on the UI thread's event loop after about `milliseconds`, when that thread next
// lets its pending events run. Call it on the UI thread.
void runOnUiThreadLater(int milliseconds, std::function<void()> task);

}  // namespace testing_support
