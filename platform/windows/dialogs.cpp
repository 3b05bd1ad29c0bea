#include "platform/dialogs.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <commdlg.h>

#include <memory>
#include <type_traits>

#include "platform/system_dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/ui_bridge.h"
#include "platform/windows/native_controls.h"

namespace platform {
namespace {

// Wide enough that a title bar, with its buttons, still shows the whole title.
constexpr int kMessageBoxMinimumWidth = 280;

// A box sizes itself to its text alone: a narrower one is widened, its contents moved along so that
// they stay centred.
void widenBox(HWND box) {
    RECT outer;
    GetWindowRect(box, &outer);
    const int width = outer.right - outer.left;
    if (width >= kMessageBoxMinimumWidth) return;
    const int shift = (kMessageBoxMinimumWidth - width) / 2;
    SetWindowPos(box, nullptr, outer.left - shift, outer.top, kMessageBoxMinimumWidth, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(child, nullptr, place.left + shift, place.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Sees the box lay itself out, before it is first shown.
LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG && isClass(call->hwnd, L"#32770")) widenBox(call->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct Unhook {
    void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
};

// Task-modal and without an owner: every window of the UI thread waits for the box, so it is shown
// there whichever thread asks.
int runBox(std::u16string_view text, UINT buttons) {
    const std::wstring shown(text.begin(), text.end());
    const std::wstring title = toWide(gbk("信息："));
    return onUiThread([&] {
        const HWND active = GetActiveWindow();
        const HWND focus = GetFocus();
        int answer = 0;
        {
            const std::unique_ptr<std::remove_pointer_t<HHOOK>, Unhook> hook(
                SetWindowsHookExW(WH_CALLWNDPROCRET, watchBoxes, nullptr, GetCurrentThreadId()));
            answer = MessageBoxW(nullptr, shown.c_str(), title.c_str(), buttons | MB_TASKMODAL);
        }
        // A box without an owner hands the keys back to no one in particular (under wine without a
        // window manager, to nobody at all): the window and control that had them take them again.
        if (active != nullptr && IsWindowVisible(active) && GetActiveWindow() != active) {
            SetForegroundWindow(active);
            SetActiveWindow(active);
        }
        if (focus != nullptr && IsWindow(focus) && GetFocus() != focus && GetActiveWindow() == GetAncestor(focus, GA_ROOT)) {
            SetFocus(focus);
        }
        return answer;
    });
}

// "label|pattern|label|pattern" as the dialog takes it: each part ended by NUL, the list by another.
std::wstring dialogFilter(std::string_view filter) {
    std::wstring parts = toWide(filter);
    for (wchar_t& c : parts) {
        if (c == L'|') c = L'\0';
    }
    parts += L'\0';
    parts += L'\0';
    return parts;
}

// The extension of the first type's first pattern: "xls" for "(*.xls)\0*.xls;*.xlt\0..."; "" where
// it has none or holds a wildcard.
std::wstring firstExtension(const std::wstring& dialogFilter) {
    const size_t patternStart = dialogFilter.find(L'\0');
    if (patternStart == std::wstring::npos) return {};
    std::wstring pattern = dialogFilter.substr(patternStart + 1);
    pattern.resize(std::min(pattern.find(L'\0'), pattern.find(L';')));
    const size_t dot = pattern.rfind(L'.');
    if (dot == std::wstring::npos) return {};
    std::wstring extension = pattern.substr(dot + 1);
    if (extension.find_first_of(L"*?") != std::wstring::npos) return {};
    return extension;
}

}  // namespace

std::optional<std::filesystem::path> showSystemSaveDialog(const SaveDialogSetup& setup) {
    return onUiThread([&]() -> std::optional<std::filesystem::path> {
        const std::wstring filter = dialogFilter(setup.filter);
        std::wstring name(32768, L'\0');
        const std::wstring initialName = toWide(setup.initialName);
        initialName.copy(name.data(), std::min(initialName.size(), name.size() - 1));
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = GetActiveWindow();
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        // With a default extension set, a name typed without one gets the extension of the type chosen
        // when the dialog closes (the default itself serves only where that type has none); the
        // overwrite question sees the name with it.
        const std::wstring defaultExtension = setup.extensionOfType ? firstExtension(filter) : std::wstring();
        if (!defaultExtension.empty()) dialog.lpstrDefExt = defaultExtension.c_str();
        dialog.lpstrFile = name.data();
        dialog.nMaxFile = static_cast<DWORD>(name.size());
        // The folder must exist, and the program's working folder stays where it was. A name holding
        // "*" or "?" is the dialog's own affair: it takes it as a filter and stays open.
        dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                       (setup.confirmOverwrite ? OFN_OVERWRITEPROMPT : 0);
        if (!GetSaveFileNameW(&dialog)) return std::nullopt;
        name.resize(name.find(L'\0'));
        // UTF-16 as the dialog gave it: the program's code page lacks many characters of file names.
        return std::filesystem::path(std::move(name));
    });
}

bool showSystemBox(std::u16string_view text, bool yesNo) {
    return runBox(text, yesNo ? MB_YESNO : MB_OK) == IDYES;
}

}  // namespace platform
