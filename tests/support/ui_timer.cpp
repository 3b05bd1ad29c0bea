/*
 * QTimer::singleShot queues the task on the calling thread's event loop.
 */
#include "tests/support/ui_timer.h"

#include <QTimer>

namespace testing_support {

void runOnUiThreadLater(int milliseconds, std::function<void()> task) {
    QTimer::singleShot(milliseconds, std::move(task));
}

}  // namespace testing_support
