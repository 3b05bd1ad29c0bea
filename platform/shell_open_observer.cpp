/*
 * Holds the single test observer behind a mutex. The observer runs while that lock is held, so it
 * must not call setShellOpenObserver itself.
 */
#include "platform/shell_open_observer.h"

#include <mutex>
#include <string>

#include "platform/shell_open.h"

namespace platform {
namespace {

std::mutex observerMutex;
std::function<void(const std::string&)> observer;

}  // namespace

bool handedToShellOpenObserver(std::string_view target) {
    std::lock_guard lock(observerMutex);
    // An empty function counts as no observer.
    if (!observer) return false;
    observer(std::string(target));
    return true;
}

void setShellOpenObserver(std::function<void(const std::string&)> newObserver) {
    std::lock_guard lock(observerMutex);
    observer = std::move(newObserver);
}

}  // namespace platform
