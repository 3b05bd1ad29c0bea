#include "tests/support/ui_timer.h"

#include <windows.h>

#include <map>
#include <mutex>

namespace testing_support {
namespace {

std::mutex timersMutex;
std::map<UINT_PTR, std::function<void()>> timers;

// A thread timer's WM_TIMER is dispatched to this procedure by the thread's message pump.
void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    std::function<void()> task;
    {
        std::lock_guard lock(timersMutex);
        auto it = timers.find(id);
        if (it == timers.end()) return;
        task = std::move(it->second);
        timers.erase(it);
    }
    task();
}

}  // namespace

void runOnUiThreadLater(int milliseconds, std::function<void()> task) {
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), onTimer);
    if (id == 0) return;
    std::lock_guard lock(timersMutex);
    timers.emplace(id, std::move(task));
}

}  // namespace testing_support
