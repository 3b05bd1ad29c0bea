// The Win32 realisation of the program's windows: real windows and controls, built from the program's
// own window descriptions, inspected through the system's own calls and driven with its messages.

#include "platform/window.h"

#include <gtest/gtest.h>

// The test server brings winsock2.h, which must come before windows.h.
#include "tests/support/http_test_server.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <commctrl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <oleauto.h>

#include <atomic>
#include <cwctype>
#include <string>
#include <thread>

#include "app/window_layout.h"
#include "platform/browser_cookies.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/pending_events.h"
#include "platform/ui_bridge.h"
#include "platform/windows/native_controls.h"
#include "tests/main/windows_application.h"
#include "tests/support/ui_timer.h"
#include "tests/support/wait.h"
#include "tests/support/windows/dialog_person.h"

namespace {

using platform::ControlKind;
using platform::gbk;
using platform::nativeHandle;

const platform::ControlLayout& layoutOf(const platform::WindowLayout& window, std::string_view name) {
    for (const platform::ControlLayout& c : window.controls) {
        if (c.name == name) return c;
    }
    ADD_FAILURE() << "no control " << name;
    static const platform::ControlLayout none{};
    return none;
}

// The place of a control relative to its parent's client area, and its outer size.
RECT placeInParent(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

LONG_PTR styleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR exStyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

std::wstring wide(const char* utf8) { return platform::toWide(gbk(utf8)); }

std::wstring listItemText(HWND view, int row, int column) {
    wchar_t text[260] = L"";
    ListView_GetItemText(view, row, column, text, 260);
    return text;
}

class MainWindow : public testing::Test {
protected:
    const platform::WindowLayout& layout = app::mainWindowLayout();
    platform::Window window{layout};
    HWND handle(std::string_view name) const { return nativeHandle(window.control(name)); }
};

TEST_F(MainWindow, IsAFixedCentredTopLevelWindowOfItsOuterSize) {
    const HWND main = nativeHandle(window.handle());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(styleOf(main) & WS_CHILD, 0);
    EXPECT_EQ(styleOf(main) & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(styleOf(main) & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0) << "no maximise button, no sizing border";
    RECT outer;
    GetWindowRect(main, &outer);
    EXPECT_EQ(outer.right - outer.left, 1019);
    EXPECT_EQ(outer.bottom - outer.top, 655);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((outer.left - work.left) - (work.right - outer.right)), 1);
    EXPECT_LE(std::abs((outer.top - work.top) - (work.bottom - outer.bottom)), 1);
    EXPECT_EQ(platform::controlText(window.handle()), "");
    // The program's icon, resource 1 of this test too, at 72 x 72.
    const auto icon = reinterpret_cast<HICON>(SendMessageW(main, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP picture{};
    GetObjectW(info.hbmColor, sizeof picture, &picture);
    EXPECT_EQ(picture.bmWidth, 72);
    EXPECT_EQ(picture.bmHeight, 72);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_NE(SendMessageW(main, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessageW(nativeHandle(platform::Window(app::loginWindowLayout()).handle()), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_FALSE(IsWindowVisible(main)) << "hidden until shown";
    window.show();
    EXPECT_TRUE(IsWindowVisible(main));
}

// The system's message font, as the user chose it, at `dpi`; SystemParametersInfo gives it at the
// system's DPI.
LOGFONTW messageFontAt(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    LOGFONTW font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(GetDpiForSystem()));
    return font;
}

LOGFONTW fontOf(HWND control) {
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    EXPECT_NE(handle, nullptr);
    GetObjectW(handle, sizeof font, &font);
    return font;
}

int scaledTo(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// Every control of the layout in its place, of its size and in the message font at `dpi`, and the
// list's columns as wide as the layout's at that DPI.
void expectLaidOutAt(const platform::Window& window, const platform::WindowLayout& layout, UINT dpi) {
    const LOGFONTW expected = messageFontAt(dpi);
    for (const platform::ControlLayout& c : layout.controls) {
        SCOPED_TRACE(c.name + " at " + std::to_string(dpi) + " DPI");
        const HWND control = nativeHandle(window.control(c.name));
        ASSERT_NE(control, nullptr);
        const RECT place = placeInParent(control);
        EXPECT_EQ(place.left, scaledTo(c.x, dpi));
        EXPECT_EQ(place.top, scaledTo(c.y, dpi));
        EXPECT_EQ(place.right - place.left, scaledTo(c.width, dpi));
        // A drop-down list's field is as high as its font makes it.
        if (c.kind != ControlKind::DropDown) {
            EXPECT_EQ(place.bottom - place.top, scaledTo(c.height, dpi));
        }
        const LOGFONTW font = fontOf(control);
        EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(expected.lfFaceName));
        EXPECT_EQ(font.lfHeight, expected.lfHeight);
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(ListView_GetColumnWidth(control, static_cast<int>(i)), scaledTo(c.columns[i].width, dpi)) << i;
        }
    }
}

// The program carries its manifest, as the window tests do: per-monitor DPI awareness (wine knows
// no version 2 of it) and the current common controls, which the system loads from its side-by-side
// store rather than System32.
TEST(Application, RunsPerMonitorAwareWithTheCurrentCommonControls) {
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
    platform::Window window(app::mainWindowLayout());
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
    std::wstring controls(path, length);
    for (wchar_t& c : controls) c = static_cast<wchar_t>(std::towlower(c));
    EXPECT_NE(controls.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << platform::fromWide(controls);
}

// A message font of the user's choice, from making to end: the session's setting (not saved to the
// user's profile), put back as it was afterwards.
class MessageFontChoice {
public:
    MessageFontChoice(const wchar_t* face, LONG height) {
        saved_.cbSize = sizeof saved_;
        EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved_, &saved_, 0));
        NONCLIENTMETRICSW chosen = saved_;
        wcsncpy(chosen.lfMessageFont.lfFaceName, face, LF_FACESIZE - 1);
        chosen.lfMessageFont.lfHeight = height;
        EXPECT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof chosen, &chosen, 0));
    }
    ~MessageFontChoice() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_, 0); }
    MessageFontChoice(const MessageFontChoice&) = delete;
    MessageFontChoice& operator=(const MessageFontChoice&) = delete;

private:
    NONCLIENTMETRICSW saved_{};
};

// The controls' font is the system's message font, whichever the user has (a Chinese Windows' is
// Microsoft YaHei UI, and "make text bigger" makes it larger), at the window's DPI.
TEST(MainWindowFont, IsTheUsersMessageFontAtTheWindowsDpi) {
    const platform::WindowLayout& layout = app::mainWindowLayout();
    for (const auto& [face, height] : {std::pair{L"Microsoft YaHei UI", -12L}, std::pair{L"SimSun", -17L}}) {
        SCOPED_TRACE(platform::fromWide(face));
        const MessageFontChoice choice(face, height);
        platform::Window window(layout);
        ASSERT_EQ(GetDpiForWindow(nativeHandle(window.handle())), 96u) << "the test prefix's DPI";
        EXPECT_EQ(std::wstring(fontOf(nativeHandle(window.control("queryButton"))).lfFaceName), face);
        expectLaidOutAt(window, layout, 96);
    }
}

// Moved to a monitor of another DPI (or the user changed the scale), the window takes the place the
// system suggests and lays out its controls, columns and font again at the new DPI; back at 96 DPI
// every control is where the layout puts it.
TEST_F(MainWindow, ScalesItsLayoutWhenTheDpiChanges) {
    const HWND main = nativeHandle(window.handle());
    window.show();
    for (const UINT dpi : {120u, 144u, 192u, 96u}) {
        const RECT suggested{10, 20, 10 + scaledTo(layout.width, dpi), 20 + scaledTo(layout.height, dpi)};
        SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        // The size stops at what the test's screen can hold, as the system keeps every window.
        RECT outer;
        GetWindowRect(main, &outer);
        EXPECT_EQ(outer.left, suggested.left);
        EXPECT_EQ(outer.top, suggested.top);
        expectLaidOutAt(window, layout, dpi);
    }
}

// A window larger than the work area (a small laptop screen at a large scale) keeps its title bar on
// the screen: centred where it fits, at the work area's top or left edge where it does not.
TEST(WindowPlace, ALargeWindowKeepsItsTitleBarInsideTheWorkArea) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    struct Case {
        const char* name;
        int width;
        int height;
        long left;
        long top;
    };
    const Case cases[] = {
        {"taller", 400, workHeight + 300, work.left + (workWidth - 400) / 2, work.top},
        {"wider", workWidth + 300, 400, work.left, work.top + (workHeight - 400) / 2},
        {"both", workWidth + 300, workHeight + 300, work.left, work.top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::WindowLayout layout = app::mainWindowLayout();
        layout.width = c.width;
        layout.height = c.height;
        platform::Window window(layout);
        RECT outer;
        GetWindowRect(nativeHandle(window.handle()), &outer);
        EXPECT_EQ(outer.left, c.left);
        EXPECT_EQ(outer.top, c.top);
        // The system stops a window's size a little beyond the screen's; it is larger than the work
        // area still.
        EXPECT_EQ(outer.right - outer.left > workWidth, c.width > workWidth);
        EXPECT_EQ(outer.bottom - outer.top > workHeight, c.height > workHeight);
    }
}

// Each kind of control as the window realises it: its class and the styles it must carry.
struct Realised {
    ControlKind kind;
    const wchar_t* windowClass;
    LONG_PTR style;    // every bit must be set
    LONG_PTR typeMask;  // for kinds told apart by a style field rather than bits
    LONG_PTR type;
    LONG_PTR exStyle;
};
const Realised kRealised[] = {
    {ControlKind::EditBox, WC_EDITW, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL, ES_CENTER | ES_RIGHT,
     ES_LEFT, WS_EX_CLIENTEDGE},
    {ControlKind::Button, WC_BUTTONW, WS_TABSTOP, BS_TYPEMASK, BS_PUSHBUTTON, 0},
    {ControlKind::Label, WC_STATICW, 0, 0, 0, 0},
    {ControlKind::DropDown, WC_COMBOBOXW, WS_TABSTOP, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST, 0},
    {ControlKind::ProgressBar, PROGRESS_CLASSW, 0, 0, 0, 0},
    {ControlKind::List, WC_LISTVIEWW, WS_BORDER | LVS_OWNERDATA | LVS_SHOWSELALWAYS, LVS_TYPEMASK, LVS_REPORT, 0},
    {ControlKind::GroupBox, WC_BUTTONW, 0, BS_TYPEMASK, BS_GROUPBOX, 0},
};

TEST_F(MainWindow, EveryControlHasItsClassStylesPlaceSizeAndParent) {
    for (const platform::ControlLayout& c : layout.controls) {
        SCOPED_TRACE(c.name);
        const HWND control = handle(c.name);
        ASSERT_NE(control, nullptr);
        const Realised* realised = nullptr;
        for (const Realised& r : kRealised) {
            if (r.kind == c.kind) realised = &r;
        }
        ASSERT_NE(realised, nullptr);
        EXPECT_TRUE(platform::isClass(control, realised->windowClass)) << platform::fromWide(platform::windowClass(control));
        EXPECT_EQ(styleOf(control) & (WS_CHILD | WS_VISIBLE | realised->style), WS_CHILD | WS_VISIBLE | realised->style);
        EXPECT_EQ(styleOf(control) & realised->typeMask, realised->type);
        EXPECT_EQ(exStyleOf(control) & realised->exStyle, realised->exStyle);

        const HWND parent = c.parent.empty() ? nativeHandle(window.handle()) : handle(c.parent);
        EXPECT_EQ(GetParent(control), parent);
        const RECT place = placeInParent(control);
        EXPECT_EQ(place.left, c.x);
        EXPECT_EQ(place.top, c.y);
        EXPECT_EQ(place.right - place.left, c.width);
        // A drop-down list's field is as high as its font makes it; the layout's height is a bound.
        if (c.kind == ControlKind::DropDown) {
            EXPECT_LE(place.bottom - place.top, c.height + 4);
        } else {
            EXPECT_EQ(place.bottom - place.top, c.height);
        }
    }
    // Labels are left-aligned; one too low for two lines keeps its text on one.
    EXPECT_EQ(styleOf(handle("rangeLabel")) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
    EXPECT_EQ(styleOf(handle("exportLabel")) & SS_TYPEMASK, SS_LEFT);
    const HWND list = handle("resultList");
    // Rows are selected as in a spreadsheet: Shift+click and Ctrl+click too.
    EXPECT_EQ(styleOf(list) & LVS_SINGLESEL, 0);
    const auto extended = ListView_GetExtendedListViewStyle(list);
    EXPECT_EQ(extended & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

TEST_F(MainWindow, ControlsStartWithTheirCaptionsItemsAndSelection) {
    for (const platform::ControlLayout& c : layout.controls) {
        SCOPED_TRACE(c.name);
        const bool captioned = c.kind == ControlKind::Button || c.kind == ControlKind::Label ||
                               c.kind == ControlKind::GroupBox || c.kind == ControlKind::EditBox;
        if (captioned) {
            EXPECT_EQ(platform::controlText(window.control(c.name)), c.caption);
        }
        if (c.kind != ControlKind::DropDown) continue;
        const HWND combo = handle(c.name);
        ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            wchar_t item[64] = L"";
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            EXPECT_EQ(platform::fromWide(item), c.items[i]);
        }
        EXPECT_EQ(platform::comboIndex(window.control(c.name)), c.selected);
    }
    // The texts reach the controls as the characters they stand for.
    EXPECT_EQ(platform::windowClass(handle("queryButton")).empty(), false);
    wchar_t caption[32] = L"";
    GetWindowTextW(handle("queryButton"), caption, 32);
    EXPECT_EQ(std::wstring(caption), wide("开始查询"));

    const HWND bar = handle("progressBar");
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(platform::progressPosition(window.control("progressBar")), 0);
}

TEST_F(MainWindow, TheListShowsItsEightColumnsLeftAlignedAndNoRows) {
    const HWND view = handle("resultList");
    const platform::ControlLayout& c = layoutOf(layout, "resultList");
    ASSERT_EQ(Header_GetItemCount(ListView_GetHeader(view)), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        wchar_t title[64] = L"";
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = 64;
        ASSERT_TRUE(ListView_GetColumn(view, i, &column));
        EXPECT_EQ(platform::fromWide(title), c.columns[i].title);
        EXPECT_EQ(column.cx, c.columns[i].width);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    }
    EXPECT_EQ(std::wstring(listItemText(view, 0, 0)), L"");
    EXPECT_EQ(ListView_GetItemCount(view), 0);
    platform::ListControl* list = window.list("resultList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->columnCount(), 8);
    EXPECT_EQ(list->columnTitle(7), gbk("竞争度"));
    EXPECT_EQ(list->columnWidth(7), 150);
    EXPECT_EQ(window.list("keywordBox"), nullptr);
    EXPECT_EQ(window.control("fileDialog"), nullptr);
}

TEST_F(MainWindow, LabelsAndTheGroupCaptionAreTransparent) {
    const HWND main = nativeHandle(window.handle());
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    for (const char* name : {"rangeLabel", "statusLabel", "wordListGroup"}) {
        SCOPED_TRACE(name);
        SetBkMode(dc, OPAQUE);
        const LRESULT brush = SendMessageW(main, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                           reinterpret_cast<LPARAM>(handle(name)));
        EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST_F(MainWindow, ClicksReachTheirHandlersByNameInsideTheGroupToo) {
    window.show();
    std::vector<std::string> clicked;
    for (const char* name : {"queryButton", "exportButton", "loginButton", "filterButton", "dedupeButton"}) {
        window.onClick(name, [&clicked, name] { clicked.emplace_back(name); });
    }
    window.onClick("noSuchButton", [] { FAIL(); });
    for (const char* name : {"filterButton", "queryButton", "dedupeButton", "loginButton", "exportButton"}) {
        SendMessageW(handle(name), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(clicked, (std::vector<std::string>{"filterButton", "queryButton", "dedupeButton", "loginButton",
                                                 "exportButton"}));
}

// Keys as the user types them, through the message loop's dispatch: Enter and Tab as key presses,
// which the loop translates, other keys as the characters they make.
void typeKeys(HWND target, const std::wstring& keys) {
    for (wchar_t key : keys) {
        const WPARAM virtualKey = key == L'\r' ? VK_RETURN : key == L'\t' ? VK_TAB : 0;
        if (virtualKey != 0) {
            PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
            PostMessageW(target, WM_KEYUP, virtualKey, 0xC0000001);
        } else {
            PostMessageW(target, WM_CHAR, key, 1);
        }
        platform::letPendingEventsRun();
    }
}

TEST_F(MainWindow, EnterStartsANewLineInAnEditBoxAndTabMovesOn) {
    window.show();
    window.raise();
    const HWND box = handle("keywordBox");
    ASSERT_EQ(GetFocus(), box) << "the first control has the focus";
    typeKeys(box, L"ab\rc");
    EXPECT_EQ(platform::controlText(window.control("keywordBox")), "ab\r\nc");
    typeKeys(box, L"\t");
    EXPECT_EQ(GetFocus(), handle("queryButton"));
}

TEST_F(MainWindow, EditBoxTextsCrossAsCrLfAndLabelsTakeNewTexts) {
    platform::Control* box = window.control("deleteWordsBox");
    platform::setControlText(box, gbk("连衣裙\n长款\r\n"));
    EXPECT_EQ(platform::controlText(box), gbk("连衣裙\r\n长款\r\n"));
    platform::setControlText(window.control("statusLabel"), gbk("筛选完毕"));
    EXPECT_EQ(platform::controlText(window.control("statusLabel")), gbk("筛选完毕"));
    platform::setControlText(window.handle(), gbk("今日使用"));
    EXPECT_EQ(platform::controlText(window.handle()), gbk("今日使用"));
    // Controls without a text of their own give "".
    EXPECT_EQ(platform::controlText(window.control("rangeCombo")), "");
    EXPECT_EQ(platform::controlText(window.control("resultList")), "");
    platform::setComboIndex(window.control("delayCombo"), 2);
    EXPECT_EQ(platform::comboIndex(window.control("delayCombo")), 2);
    platform::setComboIndex(window.control("delayCombo"), -1);
    EXPECT_EQ(platform::comboIndex(window.control("delayCombo")), -1);
}

TEST_F(MainWindow, EditWatchCountsEveryEditOfItsBoxFromMakingToEnd) {
    window.show();
    platform::Control* box = window.control("deleteWordsBox");
    platform::setControlText(box, "before");
    auto watch = std::make_unique<platform::EditWatch>(box);
    EXPECT_EQ(watch->edits(), 0u);
    platform::setControlText(box, "one");
    EXPECT_EQ(watch->edits(), 1u);
    SetFocus(nativeHandle(box));
    typeKeys(nativeHandle(box), L"xy");
    EXPECT_EQ(watch->edits(), 3u);
    // Made, read and ended on a worker, while the UI thread serves it.
    std::atomic<bool> workerDone = false;
    unsigned seenByWorker = 0;
    std::thread worker([&] {
        platform::EditWatch fromWorker(box);
        platform::setControlText(box, "two");
        platform::setControlText(box, "three");
        seenByWorker = fromWorker.edits();
        workerDone = true;
    });
    EXPECT_TRUE(testing_support::waitFor([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_EQ(seenByWorker, 2u);
    EXPECT_EQ(watch->edits(), 5u);
    watch.reset();
    platform::setControlText(box, "after");  // no watch left to count it
    platform::EditWatch onAButton(window.control("queryButton"));
    EXPECT_EQ(onAButton.edits(), 0u);
}

TEST_F(MainWindow, CloseEndsTheLoopWhileOtherWindowsOnlyHide) {
    platform::Window login(app::loginWindowLayout());
    login.show();
    window.show();
    login.close();
    EXPECT_FALSE(login.isOpen());
    EXPECT_FALSE(IsWindowVisible(nativeHandle(login.handle())));
    EXPECT_TRUE(window.isOpen());
    login.show();
    EXPECT_TRUE(login.isOpen());
    platform::closeWindow(login.handle());
    EXPECT_FALSE(login.isOpen());

    // The loop runs until the main window closes, here by its close box.
    testing_support::runOnUiThreadLater(10, [&] {
        PostMessageW(nativeHandle(window.handle()), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    testing_support::testApplication().run();
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(IsWindowVisible(nativeHandle(window.handle())));
}

// The login browser is the system's web browser control: it opens nothing by itself, opens the
// address it is given, and keeps the page's cookies, HttpOnly ones too, in the store the login reads.
TEST(LoginWindow, TheBrowserOpensTheAddressAndKeepsItsCookiesInTheStore) {
    std::atomic<int> requests = 0;
    testing_support::HttpTestServer server;
    server.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "loginSession=abc; Path=/; HttpOnly");
        response.set_content("<html><body>login</body></html>", "text/html");
        ++requests;
    });
    server.start();
    const platform::WindowLayout& layout = app::loginWindowLayout();
    platform::Window login(layout);
    login.show();
    const HWND host = nativeHandle(login.control("loginBrowser"));
    ASSERT_TRUE(platform::isClass(host, L"AtlAxWin"));
    const RECT place = placeInParent(host);
    EXPECT_EQ(place.left, -200);
    EXPECT_EQ(place.top, 8);
    EXPECT_EQ(place.right - place.left, 1472);
    EXPECT_EQ(place.bottom - place.top, 480);
    EXPECT_EQ(platform::controlText(login.handle()), gbk("登录直通车"));

    const std::string address = "http://" + server.host() + "/";
    platform::openAddress(login.control("loginBrowser"), address);
    EXPECT_TRUE(testing_support::waitFor([&] { return requests.load() > 0; }));
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return platform::readBrowserCookies(address, true) == "loginSession=abc"; }));
}

// The web browser control in the host window `host`, through the host library the window loaded.
IWebBrowser2* browserControl(HWND host) {
    using GetControl = HRESULT(WINAPI*)(HWND, IUnknown**);
    const auto getControl = reinterpret_cast<GetControl>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"atl.dll"), "AtlAxGetControl")));
    IUnknown* control = nullptr;
    if (getControl == nullptr || FAILED(getControl(host, &control))) return nullptr;
    IWebBrowser2* browser = nullptr;
    control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
    control->Release();
    return browser;
}

std::wstring locationOf(IWebBrowser2* browser) {
    BSTR location = nullptr;
    if (FAILED(browser->get_LocationURL(&location)) || location == nullptr) return L"";
    std::wstring text(location, SysStringLen(location));
    SysFreeString(location);
    return text;
}

// The login page's manners: no script-error boxes over it, and a page that opens a new window (its
// login form in a pop-up, a link to "_blank") gets the same control, so the pop-up's cookies land in
// the store the login reads and no window of the system's browser opens beside the program. wine's
// control runs no script, so the test calls the control's NewWindow3 event on the window's sink as
// the control does when a script opens a window.
TEST(LoginWindow, TheBrowserIsSilentAndOpensANewWindowInItself) {
    std::atomic<int> popupRequests = 0;
    testing_support::HttpTestServer server;
    server.server().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body><a href=\"/popup\" target=\"_blank\">login</a></body></html>", "text/html");
    });
    server.server().Get("/popup", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "popupSession=xyz; Path=/; HttpOnly");
        response.set_content("<html><body>popup</body></html>", "text/html");
        ++popupRequests;
    });
    server.start();
    platform::Window login(app::loginWindowLayout());
    login.show();
    const HWND host = nativeHandle(login.control("loginBrowser"));
    IWebBrowser2* browser = browserControl(host);
    ASSERT_NE(browser, nullptr);
    VARIANT_BOOL silent = VARIANT_FALSE;
    EXPECT_EQ(browser->get_Silent(&silent), S_OK);
    EXPECT_EQ(silent, VARIANT_TRUE);

    const std::string page = "http://" + server.host() + "/";
    platform::openAddress(login.control("loginBrowser"), page);
    EXPECT_TRUE(testing_support::waitFor([&] { return locationOf(browser) == platform::toWide(page); }));

    IDispatch* events = platform::browserEvents(host);
    ASSERT_NE(events, nullptr);
    const std::wstring popup = platform::toWide(page + "popup");
    BSTR popupAddress = SysAllocString(popup.c_str());
    BSTR context = SysAllocString(platform::toWide(page).c_str());
    VARIANT_BOOL cancel = VARIANT_FALSE;
    IDispatch* newBrowser = nullptr;
    // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl), last first.
    VARIANT arguments[5];
    for (VARIANT& argument : arguments) VariantInit(&argument);
    arguments[0].vt = VT_BSTR;
    arguments[0].bstrVal = popupAddress;
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = context;
    arguments[2].vt = VT_I4;
    arguments[2].lVal = 0;
    arguments[3].vt = VT_BOOL | VT_BYREF;
    arguments[3].pboolVal = &cancel;
    arguments[4].vt = VT_DISPATCH | VT_BYREF;
    arguments[4].ppdispVal = &newBrowser;
    DISPPARAMS parameters{arguments, nullptr, 5, 0};
    EXPECT_EQ(events->Invoke(DISPID_NEWWINDOW3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                             nullptr, nullptr),
              S_OK);
    SysFreeString(popupAddress);
    SysFreeString(context);
    EXPECT_EQ(cancel, VARIANT_TRUE) << "no new window";
    EXPECT_EQ(newBrowser, nullptr);
    EXPECT_TRUE(testing_support::waitFor([&] { return locationOf(browser) == popup; }));
    EXPECT_TRUE(testing_support::waitFor([&] {
        return platform::readBrowserCookies(page, true).find("popupSession=xyz") != std::string::npos;
    }));
    EXPECT_EQ(popupRequests.load(), 1);
    browser->Release();
}

// Closing the login window from its own button hands the keys back to the main window: they must not
// stay with the hidden window and its browser, where Alt+F4 or Tab would reach nothing.
TEST_F(MainWindow, ClosingAnotherWindowHandsTheKeysBack) {
    window.show();
    platform::Window login(app::loginWindowLayout());
    login.show();
    login.raise();
    const HWND done = nativeHandle(login.control("loginDoneButton"));
    SetFocus(done);
    ASSERT_EQ(GetFocus(), done);
    // As the login does: a message box first, answered by a person, then the window closes.
    const DWORD uiThread = GetCurrentThreadId();
    std::thread person([uiThread] {
        if (const HWND box = testing_support::awaitDialog(uiThread)) testing_support::press(box, IDOK);
    });
    login.onClick("loginDoneButton", [&] {
        platform::showMessage(gbk("登录成功 "));
        login.close();
    });
    SendMessageW(done, BM_CLICK, 0, 0);
    person.join();
    EXPECT_FALSE(login.isOpen());
    // The activation comes back through messages that wine posts as the other window goes, later
    // on a busy machine.
    const HWND main = nativeHandle(window.handle());
    EXPECT_TRUE(testing_support::waitFor([main] {
        const HWND focus = GetFocus();
        return focus != nullptr && IsChild(main, focus);
    })) << GetFocus();
}

TEST(UiBridge, AnswersAWorkersCallsWhileTheLoopRuns) {
    platform::Window window(app::mainWindowLayout());
    window.show();
    bool allOnUiThread = true;
    std::vector<std::string> read;
    std::thread worker([&] {
        allOnUiThread = !platform::isUiThread() && platform::onUiThread([] { return platform::isUiThread(); });
        for (int i = 0; i < 200; ++i) {
            platform::setControlText(window.control("statusLabel"), std::to_string(i));
            read.push_back(platform::controlText(window.control("statusLabel")));
            platform::setProgressPosition(window.control("progressBar"), i % 101);
        }
        platform::closeWindow(window.handle());
    });
    testing_support::testApplication().run();
    worker.join();
    EXPECT_TRUE(allOnUiThread);
    ASSERT_EQ(read.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(read[i], std::to_string(i));
    EXPECT_EQ(platform::progressPosition(window.control("progressBar")), 199 % 101);
    EXPECT_FALSE(window.isOpen());
}

TEST(ProgressBar, AtZeroOfZeroDrawsEmpty) {
    platform::Window window(app::mainWindowLayout());
    window.show();
    platform::Control* bar = window.control("progressBar");
    const HWND native = nativeHandle(bar);
    RECT client;
    GetClientRect(native, &client);
    // The bar's picture as it paints itself.
    const auto picture = [&] {
        const HDC screen = GetDC(nullptr);
        const HDC dc = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB};
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(native, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        const auto* first = static_cast<const unsigned*>(bits);
        std::vector<unsigned> pixels(first, first + client.right * client.bottom);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return pixels;
    };
    const std::vector<unsigned> empty = picture();
    platform::setProgressPosition(bar, 50);
    EXPECT_NE(picture(), empty) << "a half-full bar looks different";
    platform::setProgressPosition(bar, 0);
    platform::setProgressMaximum(bar, 0);
    EXPECT_EQ(picture(), empty);
    platform::setProgressPosition(bar, 1);
    EXPECT_EQ(platform::progressPosition(bar), 0);
    EXPECT_EQ(picture(), empty);
}

TEST(Application, AsksForTheNewestBrowserModeForItsOwnFileName) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path, length);
    const std::wstring fileName = full.substr(full.find_last_of(L"\\/") + 1);
    DWORD mode = 0;
    DWORD size = sizeof mode;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER,
                           L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                           fileName.c_str(), RRF_RT_REG_DWORD, nullptr, &mode, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(mode, 11001u);
}

}  // namespace
