#pragma once
// The Windows side of platform/controls.h: a control's handle is its window handle, and the program's
// code page 936 texts become UTF-16 here, at the control border, and nowhere else. For the window's
// own code and the tests that build real windows.

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/controls.h"

struct IDispatch;

namespace platform {

inline HWND nativeHandle(const Control* control) { return reinterpret_cast<HWND>(const_cast<Control*>(control)); }
inline Control* control(HWND window) { return reinterpret_cast<Control*>(window); }

// Sent by closeWindow: the program closes a window of platform/window.h, without the question a
// window may ask before the user's close (WM_CLOSE).
constexpr UINT kProgramCloseMessage = WM_APP + 2;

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

// The login browser's manners, for as long as the object lives: the control of the host window
// `host` shows no script-error boxes, and a page that opens a new window has its address opened in
// the same control. Make it on the UI thread once the host holds its control; it does nothing for a
// window that holds none.
class BrowserEvents {
public:
    explicit BrowserEvents(HWND host);
    ~BrowserEvents();
    BrowserEvents(const BrowserEvents&) = delete;
    BrowserEvents& operator=(const BrowserEvents&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
// The events sink that a BrowserEvents connected to the control of `host`, as the control calls it;
// nullptr when none.
IDispatch* browserEvents(HWND host);

// Counts one edit of `box` for every EditWatch on it (the window's EN_CHANGE). UI thread.
void countEdit(HWND box);

}  // namespace platform
