// The window on Win32. One file, longer than most: the window's native state (Window::Native), the
// making of its controls, its message handler and its scaling to the screen's DPI all work on that
// state, which no other file sees; split, they would need a header of one class's private parts.

#include "platform/window.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <map>
#include <memory>
#include <type_traits>

#include "platform/pending_events.h"
#include "platform/windows/list_model.h"
#include "platform/windows/native_controls.h"

namespace platform {
namespace {

constexpr wchar_t kWindowClass[] = L"QuorvikWindow";
constexpr wchar_t kBrowserClass[] = L"AtlAxWin";
constexpr wchar_t kGroupProcProperty[] = L"QuorvikGroupProc";
// Below these the dialog keys' own command numbers (IDOK, IDCANCEL, ...) lie.
constexpr int kFirstControlId = 100;
// The side of the window's icon.
constexpr int kIconSide = 72;
// How far a drop-down list opens below its field.
constexpr int kDropHeight = 160;
// A host window asks its control to handle a key (the ATL convention); TRUE when the control took it.
constexpr UINT kForwardMessage = 0x037F;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The layout's pixels are those of a 96 DPI screen; `dpi` makes them the screen's.
int scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The font of every control: the system's message font (Microsoft YaHei UI on a Chinese Windows), as
// large as the user chose it, at `dpi`. The system gives it at its own DPI, the primary monitor's when
// the user signed in.
Font messageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    LOGFONTW font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(GetDpiForSystem()));
    return Font(CreateFontIndirectW(&font));
}

// The height of one line of text in `font`.
int lineHeight(HFONT font) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return static_cast<int>(metrics.tmHeight);
}

// A group box passes its contents' notifications (clicks, edits, colours) to its window, which
// handles those of every control alike.
LRESULT CALLBACK groupProc(HWND group, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(group, kGroupProcProperty));
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_NEXTDLGCTL:
        return SendMessageW(GetAncestor(group, GA_ROOT), message, wParam, lParam);
    case WM_NCDESTROY:
        SetWindowLongPtrW(group, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropW(group, kGroupProcProperty);
        break;
    default:
        break;
    }
    return CallWindowProcW(original, group, message, wParam, lParam);
}

// The outer height of a control of the layout, at 96 DPI: a drop-down list's is that of its field
// and its open list together.
int layoutHeight(const ControlLayout& c) { return c.kind == ControlKind::DropDown ? c.height + kDropHeight : c.height; }

HWND makeChild(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, const ControlLayout& c,
               HWND parent, int id, UINT dpi) {
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, scaled(c.x, dpi),
                           scaled(c.y, dpi), scaled(c.width, dpi), scaled(layoutHeight(c), dpi), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// The host window of an embedded browser that `window` lies in, below `root`; nullptr when none.
HWND browserHostOf(HWND window, HWND root) {
    for (HWND w = window; w != nullptr && w != root; w = GetParent(w)) {
        if (isClass(w, kBrowserClass)) return w;
    }
    return nullptr;
}

// The keys must not stay with a hidden window: when the focus is still in it, or nowhere, another open
// window of the program on this thread takes it, as the system does when it finds one. (wine without
// a window manager leaves it in the hidden window, inside its embedded browser.)
void handOnFocus(HWND hidden) {
    const HWND focus = GetFocus();
    const HWND active = GetActiveWindow();
    if (focus != nullptr && focus != hidden && !IsChild(hidden, focus) && active != nullptr && active != hidden) return;
    struct Search {
        HWND hidden;
        HWND found = nullptr;
    } search{hidden};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (candidate == s->hidden || !IsWindowVisible(candidate) || !isClass(candidate, kWindowClass)) return TRUE;
            s->found = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return;
    SetForegroundWindow(search.found);
    SetActiveWindow(search.found);
    if (!IsChild(search.found, GetFocus())) SetFocus(GetNextDlgTabItem(search.found, nullptr, FALSE));
}

}  // namespace

struct Window::Native {
    HWND window = nullptr;
    bool closingEndsProgram = false;
    bool open = true;
    HWND lastFocus = nullptr;  // the control that had the focus when the window was last left
    std::vector<ControlLayout> layout;
    std::vector<HWND> controls;  // layout's controls, nullptr for one that could not be made
    std::vector<std::pair<std::string, std::unique_ptr<ListControl>>> lists;
    std::vector<std::unique_ptr<BrowserEvents>> browsers;
    std::map<HWND, std::function<void()>> clicks;
    std::function<bool()> mayClose;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    Font font;

    HWND find(std::string_view name) const {
        for (size_t i = 0; i < controls.size(); ++i) {
            if (layout[i].name == name) return controls[i];
        }
        return nullptr;
    }

    ListModel* modelOf(HWND view) const {
        for (const auto& [listName, list] : lists) {
            if (find(listName) == view) return &list->model();
        }
        return nullptr;
    }

    // A key in a list: Ctrl+A selects every row (the list view itself knows no such key), Ctrl+C and
    // Delete go to the list's actions.
    static void listKey(HWND view, const ListModel& model, WORD key) {
        const bool control = GetKeyState(VK_CONTROL) < 0;
        if (control && key == 'A') {
            ListView_SetItemState(view, -1, LVIS_SELECTED, LVIS_SELECTED);
            return;
        }
        // The handlers may end this window; they run on copies.
        std::function<void()> handler;
        if (control && key == 'C') handler = model.actions().copyKey;
        if (!control && key == VK_DELETE) handler = model.actions().deleteKey;
        if (handler) handler();
    }

    // The list's right-click menu at the mouse, or under the focused row when the keyboard asked for
    // it (`at` is then -1, -1). The chosen item runs once the menu has closed.
    static void listMenu(HWND view, const ListModel& model, LPARAM at) {
        const std::vector<ListActions::MenuItem> items = model.actions().menu;
        if (items.empty()) return;
        HMENU menu = CreatePopupMenu();
        if (menu == nullptr) return;
        for (size_t i = 0; i < items.size(); ++i) {
            AppendMenuW(menu, MF_STRING, i + 1, toWide(items[i].caption).c_str());
        }
        POINT point{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        if (at == -1) {
            RECT row{};
            const int focused = ListView_GetNextItem(view, -1, LVNI_FOCUSED);
            if (focused < 0 || !ListView_GetItemRect(view, focused, &row, LVIR_LABEL)) GetClientRect(view, &row);
            point = {row.left, row.bottom};
            ClientToScreen(view, &point);
        }
        const UINT chosen = static_cast<UINT>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, 0, view, nullptr));
        DestroyMenu(menu);
        if (chosen >= 1 && chosen <= items.size() && items[chosen - 1].chosen) items[chosen - 1].chosen();
    }

    void close() {
        if (!open) return;
        open = false;
        ShowWindow(window, SW_HIDE);
        if (closingEndsProgram) {
            PostQuitMessage(0);
        } else {
            handOnFocus(window);
        }
    }

    HWND make(const ControlLayout& c, HWND parent, int id);
    void scaleTo(UINT newDpi);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
};

// Places, sizes, column widths and the font at `newDpi`: the window moved to a monitor of another
// DPI, or the user changed its scale.
void Window::Native::scaleTo(UINT newDpi) {
    Font newFont = messageFont(newDpi);
    dpi = newDpi;
    for (size_t i = 0; i < controls.size(); ++i) {
        const HWND control = controls[i];
        if (control == nullptr) continue;
        const ControlLayout& c = layout[i];
        SetWindowPos(control, nullptr, scaled(c.x, dpi), scaled(c.y, dpi), scaled(c.width, dpi),
                     scaled(layoutHeight(c), dpi), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(newFont.get()), TRUE);
        for (size_t column = 0; column < c.columns.size(); ++column) {
            ListView_SetColumnWidth(control, static_cast<int>(column), scaled(c.columns[column].width, dpi));
        }
    }
    font = std::move(newFont);
}

HWND Window::Native::make(const ControlLayout& c, HWND parent, int id) {
    const std::wstring caption = toWide(c.caption);
    switch (c.kind) {
    case ControlKind::EditBox: {
        const HWND box = makeChild(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                                   WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_LEFT,
                                   c, parent, id, dpi);
        // As much text as the user pastes, not the 32,767 characters of the default.
        SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
        return box;
    }
    case ControlKind::Button:
        return makeChild(0, WC_BUTTONW, caption, WS_TABSTOP | BS_PUSHBUTTON, c, parent, id, dpi);
    case ControlKind::Label: {
        // A label too low for a second line keeps its text on one line, cut at its right edge, rather
        // than breaking it onto a line that nobody sees.
        const DWORD lines = scaled(c.height, dpi) < 2 * lineHeight(font.get()) ? SS_LEFTNOWORDWRAP : SS_LEFT;
        return makeChild(0, WC_STATICW, caption, lines | SS_NOPREFIX, c, parent, id, dpi);
    }
    case ControlKind::DropDown: {
        const HWND combo = makeChild(0, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, c, parent, id, dpi);
        for (const std::string& item : c.items) {
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(item).c_str()));
        }
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        return combo;
    }
    case ControlKind::ProgressBar: {
        const HWND bar = makeChild(0, PROGRESS_CLASSW, L"", 0, c, parent, id, dpi);
        SendMessageW(bar, PBM_SETRANGE32, 0, 100);
        SendMessageW(bar, PBM_SETPOS, 0, 0);
        return bar;
    }
    case ControlKind::List: {
        const HWND view = makeChild(0, WC_LISTVIEWW, L"",
                                    WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                    c, parent, id, dpi);
        ListView_SetExtendedListViewStyle(view, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        for (size_t i = 0; i < c.columns.size(); ++i) {
            std::wstring title = toWide(c.columns[i].title);
            LVCOLUMNW column{};
            column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            column.fmt = LVCFMT_LEFT;
            column.cx = scaled(c.columns[i].width, dpi);
            column.pszText = title.data();
            column.iSubItem = static_cast<int>(i);
            ListView_InsertColumn(view, static_cast<int>(i), &column);
        }
        auto list = std::make_unique<ListControl>(c.columns);
        list->model().attach(view);
        lists.emplace_back(c.name, std::move(list));
        return view;
    }
    case ControlKind::GroupBox: {
        const HWND group = makeChild(WS_EX_CONTROLPARENT, WC_BUTTONW, caption, BS_GROUPBOX, c, parent, id, dpi);
        SetPropW(group, kGroupProcProperty, reinterpret_cast<HANDLE>(GetWindowLongPtrW(group, GWLP_WNDPROC)));
        SetWindowLongPtrW(group, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(groupProc));
        return group;
    }
    case ControlKind::Browser:
        // The host makes the control named by its text, the web browser, with nothing open in it.
        if (prepareBrowserHost()) {
            if (HWND host = makeChild(0, kBrowserClass, L"Shell.Explorer.2", WS_TABSTOP, c, parent, id, dpi)) {
                browsers.push_back(std::make_unique<BrowserEvents>(host));
                return host;
            }
        }
        // Without the system's browser the window still opens, with an empty place where it would be.
        return makeChild(0, WC_STATICW, L"", 0, c, parent, id, dpi);
    }
    return nullptr;
}

LRESULT Window::Native::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        const auto from = reinterpret_cast<HWND>(lParam);
        if (from == nullptr) break;
        if (HIWORD(wParam) == BN_CLICKED) {
            auto it = clicks.find(from);
            if (it == clicks.end()) break;
            // The handler may end this window; it runs on a copy.
            const std::function<void()> handler = it->second;
            handler();
            return 0;
        }
        if (HIWORD(wParam) == EN_CHANGE) countEdit(from);
        return 0;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == LVN_GETDISPINFOW) {
            if (const ListModel* model = modelOf(header->hwndFrom)) {
                model->fillCell(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
            }
            return 0;
        }
        if (header->code == LVN_COLUMNCLICK) {
            if (const ListModel* model = modelOf(header->hwndFrom)) {
                // The handler may end this window; it runs on a copy.
                const auto handler = model->actions().headerClicked;
                if (handler) handler(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
            }
            return 0;
        }
        if (header->code == LVN_KEYDOWN) {
            if (const ListModel* model = modelOf(header->hwndFrom)) {
                listKey(header->hwndFrom, *model, reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey);
            }
            return 0;
        }
        break;
    }
    case WM_CONTEXTMENU: {
        const auto from = reinterpret_cast<HWND>(wParam);
        if (const ListModel* model = modelOf(from)) {
            listMenu(from, *model, lParam);
            return 0;
        }
        break;
    }
    case WM_CTLCOLORSTATIC: {
        // Labels and group box captions show the window's background through them.
        const auto from = reinterpret_cast<HWND>(lParam);
        if (!isClass(from, WC_STATICW) && !isClass(from, WC_BUTTONW)) break;
        SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_NEXTDLGCTL: {
        // An edit box that takes every key passes Tab on as in a dialog: to the next control, or to
        // the one named.
        const HWND next = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                              : GetNextDlgTabItem(window, GetFocus(), wParam != 0);
        if (next != nullptr) SetFocus(next);
        return 0;
    }
    case WM_ACTIVATE:
        // As a dialog does: the focus returns to the control that had it, at first the first one.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus)) lastFocus = focus;
        } else if (!HIWORD(wParam)) {
            const HWND target = lastFocus != nullptr && IsWindow(lastFocus) ? lastFocus
                                                                             : GetNextDlgTabItem(window, nullptr, FALSE);
            if (target != nullptr) SetFocus(target);
        }
        return 0;
    case WM_DPICHANGED: {
        scaleTo(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        if (!mayClose || mayClose()) close();
        return 0;
    case kProgramCloseMessage:
        close();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* native = static_cast<Window::Native*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        native->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(native));
    }
    if (auto* native = reinterpret_cast<Window::Native*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return native->handle(message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void prepareWindowing() {
    static bool prepared = false;  // the UI thread's alone
    if (prepared || !isUiThread()) return;
    prepared = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    prepareUiBridge();
}

void dispatchWindowMessage(MSG& message) {
    if (message.hwnd != nullptr && message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root != nullptr && isClass(root, kWindowClass)) {
            // Keys in a web page go to the page (Tab moves between its fields), the others move
            // between the window's controls as in a dialog.
            if (HWND host = browserHostOf(message.hwnd, root)) {
                if (SendMessageW(host, kForwardMessage, 0, reinterpret_cast<LPARAM>(&message)) != 0) return;
            } else if (IsDialogMessageW(root, &message)) {
                return;
            }
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

Window::Window(const WindowLayout& layout) : native_(std::make_unique<Native>()) {
    prepareWindowing();
    Native& n = *native_;
    n.closingEndsProgram = layout.closingEndsProgram;
    const DWORD style =
        layout.fixedSize ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX : WS_OVERLAPPEDWINDOW;
    // Made on the primary monitor first, whose DPI then gives the window its size and place.
    CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, toWide(layout.caption).c_str(), style, 0, 0, layout.width,
                    layout.height, nullptr, nullptr, GetModuleHandleW(nullptr), &n);
    if (n.window == nullptr) return;
    n.dpi = GetDpiForWindow(n.window);
    n.font = messageFont(n.dpi);
    // Centred in the work area of its monitor. A window larger than the work area (a laptop's small
    // screen at 150 %) starts at its top left corner instead, so that its title bar, by which it is
    // moved, stays on the screen.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(n.window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = scaled(layout.width, n.dpi);
    const int height = scaled(layout.height, n.dpi);
    const int x = work.left + std::max(0, static_cast<int>(work.right - work.left - width) / 2);
    const int y = work.top + std::max(0, static_cast<int>(work.bottom - work.top - height) / 2);
    SetWindowPos(n.window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (layout.programIcon) {
        // The program's icon is resource 1 of the executable: its 72 x 72 picture for the window, and
        // the small one for the title bar. Shared icons are the system's to free.
        const HINSTANCE program = GetModuleHandleW(nullptr);
        for (auto [which, side] : {std::pair{ICON_BIG, kIconSide},
                                   std::pair{ICON_SMALL, GetSystemMetricsForDpi(SM_CXSMICON, n.dpi)}}) {
            if (HANDLE icon = LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, LR_SHARED)) {
                SendMessageW(n.window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
            }
        }
    }
    n.layout = layout.controls;
    int id = kFirstControlId;
    for (const ControlLayout& c : n.layout) {
        HWND parent = c.parent.empty() ? n.window : n.find(c.parent);
        if (parent == nullptr) parent = n.window;
        const HWND made = n.make(c, parent, id++);
        if (made != nullptr) SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(n.font.get()), FALSE);
        n.controls.push_back(made);
    }
}

Window::~Window() {
    Native& n = *native_;
    if (n.window == nullptr) return;
    for (auto& [name, list] : n.lists) list->model().attach(nullptr);
    n.browsers.clear();
    // Ending the object is no close: the window's procedure hears nothing more from it.
    SetWindowLongPtrW(n.window, GWLP_USERDATA, 0);
    DestroyWindow(n.window);
}

void Window::show() {
    native_->open = true;
    ShowWindow(native_->window, SW_SHOW);
    UpdateWindow(native_->window);
}

void Window::raise() {
    BringWindowToTop(native_->window);
    SetForegroundWindow(native_->window);
}

void Window::close() { native_->close(); }

bool Window::isOpen() const { return native_->open; }

Control* Window::handle() const { return platform::control(native_->window); }

Control* Window::control(std::string_view name) const { return platform::control(native_->find(name)); }

ListControl* Window::list(std::string_view name) const {
    for (const auto& [listName, list] : native_->lists) {
        if (listName == name) return list.get();
    }
    return nullptr;
}

void Window::onClick(std::string_view name, std::function<void()> handler) {
    if (HWND button = native_->find(name)) native_->clicks[button] = std::move(handler);
}

void Window::onCloseRequest(std::function<bool()> mayClose) { native_->mayClose = std::move(mayClose); }

}  // namespace platform
