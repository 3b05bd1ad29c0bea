#include "platform/controls.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <commctrl.h>

#include <map>

#include "platform/codepage.h"
#include "platform/ui_bridge.h"
#include "platform/windows/native_controls.h"

namespace platform {
namespace {

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool isTopLevel(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0; }

// An edit box breaks lines only at CR LF: a lone LF becomes one too, as typed.
std::wstring withCrLf(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

// The watches of each edit box, kept and counted on the UI thread only.
std::multimap<HWND, std::shared_ptr<std::atomic<unsigned>>>& editWatches() {
    static std::multimap<HWND, std::shared_ptr<std::atomic<unsigned>>> watches;
    return watches;
}

}  // namespace

std::wstring toWide(std::string_view gbk) {
    const std::u16string wide = toUtf16(gbk, 936);
    return std::wstring(wide.begin(), wide.end());
}

std::string fromWide(std::wstring_view text) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), 936);
}

std::wstring windowClass(HWND window) {
    wchar_t name[256];
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

bool isClass(HWND window, const wchar_t* name) { return lstrcmpiW(windowClass(window).c_str(), name) == 0; }

std::u16string controlTextUtf16(const Control* handle) {
    const HWND window = nativeHandle(handle);
    return onUiThread([&] {
        if (!IsWindow(window)) return std::u16string();
        // An edit box keeps its line breaks as CR LF, as the program splits them.
        if (isClass(window, WC_EDITW) || isClass(window, WC_BUTTONW) || isClass(window, WC_STATICW) ||
            isTopLevel(window)) {
            const std::wstring text = textOf(window);
            return std::u16string(text.begin(), text.end());
        }
        return std::u16string();
    });
}

std::string controlText(const Control* handle) { return fromUtf16(controlTextUtf16(handle), 936); }

void setControlText(Control* handle, std::string_view text) {
    const HWND window = nativeHandle(handle);
    const std::wstring shown = toWide(text);
    onUiThread([&] {
        if (!IsWindow(window)) return;
        if (isClass(window, WC_EDITW)) {
            SetWindowTextW(window, withCrLf(shown).c_str());
            // A multi-line box reports no change for a text set this way; it is an edit all the same.
            countEdit(window);
        } else if (isClass(window, WC_BUTTONW) || isTopLevel(window)) {
            SetWindowTextW(window, shown.c_str());
        } else if (isClass(window, WC_STATICW)) {
            SetWindowTextW(window, shown.c_str());
            // A label draws no background of its own: the window beneath it paints that part again,
            // or the old text would stay visible under the new one.
            const HWND parent = GetParent(window);
            RECT place;
            GetWindowRect(window, &place);
            MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
            RedrawWindow(parent, &place, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    });
}

int comboIndex(const Control* combo) {
    return onUiThread([&] { return static_cast<int>(SendMessageW(nativeHandle(combo), CB_GETCURSEL, 0, 0)); });
}

void setComboIndex(Control* combo, int index) {
    onUiThread([&] { SendMessageW(nativeHandle(combo), CB_SETCURSEL, static_cast<WPARAM>(index), 0); });
}

int progressPosition(const Control* bar) {
    return onUiThread([&] { return static_cast<int>(SendMessageW(nativeHandle(bar), PBM_GETPOS, 0, 0)); });
}

int progressMaximum(const Control* bar) {
    return onUiThread([&] { return static_cast<int>(SendMessageW(nativeHandle(bar), PBM_GETRANGE, FALSE, 0)); });
}

void setProgressPosition(Control* bar, int position) {
    onUiThread([&] { SendMessageW(nativeHandle(bar), PBM_SETPOS, static_cast<WPARAM>(position), 0); });
}

void setProgressMaximum(Control* bar, int maximum) {
    onUiThread([&] {
        const HWND window = nativeHandle(bar);
        const auto minimum = static_cast<int>(SendMessageW(window, PBM_GETRANGE, TRUE, 0));
        SendMessageW(window, PBM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
    });
}

void openAddress(Control* browser, std::string_view address) {
    const std::wstring wide = toWide(address);
    onUiThread([&] { navigateBrowser(nativeHandle(browser), wide); });
}

bool controlEnabled(const Control* control) {
    return onUiThread([&] { return IsWindowEnabled(nativeHandle(control)) != FALSE; });
}

void setControlEnabled(Control* control, bool enabled) {
    onUiThread([&] { EnableWindow(nativeHandle(control), enabled ? TRUE : FALSE); });
}

void closeWindow(Control* window) {
    // The program's own close: a window that asks the user before a close (Window::onCloseRequest)
    // does not ask here.
    onUiThread([&] { SendMessageW(nativeHandle(window), kProgramCloseMessage, 0, 0); });
}

void countEdit(HWND box) {
    auto [first, last] = editWatches().equal_range(box);
    for (auto it = first; it != last; ++it) it->second->fetch_add(1);
}

// The hook is the watch's entry for its box; it is made and removed on the UI thread, so no count
// arrives after the watch has ended.
struct EditWatch::Hook {
    HWND box = nullptr;
};

EditWatch::EditWatch(Control* box) : edits_(std::make_shared<std::atomic<unsigned>>(0)), hook_(new Hook) {
    onUiThread([&] {
        const HWND window = nativeHandle(box);
        if (!IsWindow(window) || !isClass(window, WC_EDITW)) return;
        hook_->box = window;
        editWatches().emplace(window, edits_);
    });
}

EditWatch::~EditWatch() {
    onUiThread([&] {
        auto [first, last] = editWatches().equal_range(hook_->box);
        for (auto it = first; it != last; ++it) {
            if (it->second == edits_) {
                editWatches().erase(it);
                return;
            }
        }
    });
}

}  // namespace platform
