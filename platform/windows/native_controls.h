#pragma once
// The Windows side of platform/controls.h: a control's handle is its window handle, and the program's
// code page 936 texts become UTF-16 here, at the control border, and nowhere else. For the window's
// own code and the tests that build real windows.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/controls.h"

namespace platform {

inline HWND nativeHandle(const Control* control) { return reinterpret_cast<HWND>(const_cast<Control*>(control)); }
inline Control* control(HWND window) { return reinterpret_cast<Control*>(window); }

// Code page 936 to UTF-16 and back, as the controls take and give their texts.
std::wstring toWide(std::string_view gbk);
std::string fromWide(std::wstring_view text);

// The window class of `window`, "" for a handle that is no window.
std::wstring windowClass(HWND window);
// Whether `window` is of the class `name`, in any case.
bool isClass(HWND window, const wchar_t* name);

// Registers the program's window classes and makes the UI bridge's message window. Call on the UI
// thread; later calls do nothing.
void prepareWindowing();
// The UI bridge's part of it: the hidden window through which workers reach the UI thread.
void prepareUiBridge();

// Translates and dispatches one message taken from the UI thread's queue: Tab and the arrow keys move
// between the controls of the program's windows, and keys meant for an embedded browser reach it.
void dispatchWindowMessage(MSG& message);

// Loads the embedded browser's host (atl.dll) and registers its window class, "AtlAxWin", once;
// false when the system has none.
bool prepareBrowserHost();
// Opens `address` in the web browser control that the host window `host` holds.
void navigateBrowser(HWND host, std::wstring_view address);

// Counts one edit of `box` for every EditWatch on it (the window's EN_CHANGE). UI thread.
void countEdit(HWND box);

}  // namespace platform
