#include "platform/ui_bridge.h"

#include <atomic>

#include "platform/ui_call_queue.h"
#include "platform/windows/native_controls.h"

namespace platform {
namespace {

// The posted message only wakes the UI thread. It is posted to a window rather than to the thread, so
// that the modal loops of message boxes and dialogs, which drop thread messages, serve the calls too.
constexpr UINT kRunCalls = WM_APP + 1;
constexpr wchar_t kBridgeClass[] = L"QuorvikUiBridge";
// Written once on the UI thread before any window exists, read by workers after that.
std::atomic<HWND> bridgeWindow{nullptr};

LRESULT CALLBACK bridgeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunCalls) {
        runQueuedUiCalls();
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
    handToUiThread(task, [bridge] { PostMessageW(bridge, kRunCalls, 0, 0); });
}

}  // namespace platform
