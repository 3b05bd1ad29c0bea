/*
 * Drives Win32 dialogs from a test thread. EnumThreadWindows finds the UI thread's visible dialog,
 * EnumChildWindows finds a box's first static control with text, and press sends the WM_COMMAND a
 * button click produces.
 */
#include "tests/support/windows/dialog_person.h"

#include "platform/windows/native_controls.h"

namespace testing_support {

std::wstring windowText(HWND window) {
    // One extra character for the terminator that GetWindowTextW writes; the resize then keeps
    // only the characters copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

HWND awaitDialog(DWORD uiThread) {
    // 6000 tries of 10 ms each come to about one minute.
    for (int tries = 0; tries < 6000; ++tries) {
        HWND found = nullptr;
        EnumThreadWindows(
            uiThread,
            [](HWND window, LPARAM result) -> BOOL {
                // "#32770" is the system's dialog window class; returning FALSE at the first match
                // stops the enumeration.
                if (!IsWindowVisible(window) || !platform::isClass(window, L"#32770")) return TRUE;
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found != nullptr) return found;
        Sleep(10);
    }
    return nullptr;
}

std::wstring boxMessage(HWND box) {
    std::wstring message;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM result) -> BOOL {
            if (!platform::isClass(child, L"Static") || windowText(child).empty()) return TRUE;
            *reinterpret_cast<std::wstring*>(result) = windowText(child);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&message));
    return message;
}

void press(HWND dialog, int button) {
    // SendMessageW returns only after the dialog's procedure has handled the command. The lParam
    // carries the button's handle, as a real click's does.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

}  // namespace testing_support
