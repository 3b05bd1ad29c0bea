#include "platform/ui_bridge.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/windows/native_controls.h"

namespace platform {
namespace {

// One call handed to the UI thread, and its completion.
struct Call {
    const std::function<void()>* task = nullptr;
    bool done = false;
};

// The hand-over goes through a queue and a mutex of our own; the posted message only wakes the UI
// thread. It is posted to a window rather than to the thread, so that the modal loops of message
// boxes and dialogs, which drop thread messages, serve the calls too.
std::mutex callMutex;
std::condition_variable callFinished;
std::deque<Call*>& pendingCalls() {
    static auto* calls = new std::deque<Call*>;  // never destroyed: workers may wait until the end
    return *calls;
}

constexpr UINT kRunCalls = WM_APP + 1;
constexpr wchar_t kBridgeClass[] = L"QuorvikUiBridge";
// Written once on the UI thread before any window exists, read by workers after that.
std::atomic<HWND> bridgeWindow{nullptr};

void runPendingCalls() {
    for (;;) {
        Call* call = nullptr;
        {
            std::lock_guard lock(callMutex);
            if (pendingCalls().empty()) return;
            call = pendingCalls().front();
            pendingCalls().pop_front();
        }
        (*call->task)();
        std::lock_guard lock(callMutex);
        call->done = true;
        callFinished.notify_all();
    }
}

LRESULT CALLBACK bridgeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunCalls) {
        runPendingCalls();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void prepareUiBridge() {
    if (bridgeWindow.load() != nullptr || !isUiThread()) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = bridgeProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kBridgeClass;
    RegisterClassExW(&windowClass);
    bridgeWindow = CreateWindowExW(0, kBridgeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
}

void runOnUiThread(const std::function<void()>& task) {
    const HWND bridge = bridgeWindow.load();
    // Before the windowing exists there is no loop to wait for: the caller's thread is the only one.
    if (bridge == nullptr || isUiThread()) {
        task();
        return;
    }
    Call call{&task};
    {
        std::lock_guard lock(callMutex);
        pendingCalls().push_back(&call);
    }
    PostMessageW(bridge, kRunCalls, 0, 0);
    std::unique_lock lock(callMutex);
    callFinished.wait(lock, [&] { return call.done; });
}

}  // namespace platform
