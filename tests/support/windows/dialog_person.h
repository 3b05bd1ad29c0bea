#pragma once
// A person at the system's own boxes and dialogs, for the Windows tests that show them for real: from
// another thread than the UI thread, finds what that thread shows, reads it and presses its buttons.

#include <windows.h>

#include <string>

namespace testing_support {

// The text of a window or control, as GetWindowText gives it.
std::wstring windowText(HWND window);

// The dialog (a box or the save dialog) that the UI thread shows, once it is visible. Polls as a
// person looks; gives up after a minute, with nullptr, so that a box that never comes fails instead
// of hanging.
HWND awaitDialog(DWORD uiThread);

// A box's message: its one static control with a text.
std::wstring boxMessage(HWND box);

// Presses a button of a dialog as a click would, and returns when the dialog has handled it.
void press(HWND dialog, int button);

}  // namespace testing_support
