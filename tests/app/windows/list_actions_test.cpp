// The seller's own actions on the Win32 result list, with the program's main window under wine: the
// header's clicks sort each column kind both ways and show the header's arrow, Ctrl+A, Ctrl+C and
// Delete reach the list, its right-click menu offers the three actions and its questions are asked.
// The orders themselves are those of tests/research/list_actions_logic_test.cpp.

#include "research/list_actions.h"

#include <gtest/gtest.h>

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/pending_events.h"
#include "platform/windows/native_controls.h"
#include "research/shared_state.h"
#include "tests/main/windows_application.h"
#include "tests/support/windows/dialog_person.h"

namespace {

using platform::gbk;

// The number cells start empty and the list numbers the rows 1 to 4 as they come in. The other
// cells mix the column kinds with an empty cell, an "x" and a "-", so that each column sorts the
// four rows into its own order.
std::vector<platform::ListRow> fourRows() {
    return {
        {"", gbk("车"), "300", "5", "1.50%", "0.20%", "1.20", "80"},
        {"", gbk("阿"), "", "7", "12.00%", "-", "0.90", "80"},
        {"", gbk("男装"), "300", "x", "0.75%", "1.00%", "2.00", "15"},
        {"", gbk("波"), "45", "7", "1.50%", "0.10%", "", "200"},
    };
}

// Holds the Ctrl key down for the UI thread's key state while it lives, as a person does.
class CtrlDown {
  public:
    // In the keyboard state array a set high bit (0x80) marks a key as down.
    CtrlDown() { setCtrl(0x80); }
    ~CtrlDown() { setCtrl(0); }
    CtrlDown(const CtrlDown&) = delete;
    CtrlDown& operator=(const CtrlDown&) = delete;

  private:
    // The state read and replaced is the calling thread's, so a CtrlDown works only on the UI
    // thread, where the list's key handler reads it. Both VK_CONTROL and VK_LCONTROL are set so
    // that a check of either sees Ctrl down.
    static void setCtrl(BYTE state) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = state;
        SetKeyboardState(keys);
    }
};

class ListActions : public testing::Test {
  protected:
    // Rows are appended only after the window is created and the list control is found, so that
    // every test starts from the same four rows and no shown messages.
    void SetUp() override {
        platform::clearShownMessages();
        window_.window().show();
        window_.windowCreated();
        list_ = research::mainControls().resultList;
        view_ = platform::nativeHandle(window_.window().control("resultList"));
        ASSERT_NE(view_, nullptr);
        list_->appendRows(fourRows(), 0);
    }

    // A click on a column's header, as the mouse makes it.
    void clickHeader(int column) {
        const HWND header = ListView_GetHeader(view_);
        RECT item{};
        Header_GetItemRect(header, column, &item);
        // Ten pixels in from the item's left edge keeps the click inside the item and off the
        // divider between columns, where a press would start a resize instead.
        const LPARAM at = MAKELPARAM(item.left + 10, (item.top + item.bottom) / 2);
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(header, WM_LBUTTONUP, 0, at);
        // The sort a click starts may be left as pending events, so they run here before the test
        // reads the numbers and arrows.
        platform::letPendingEventsRun();
    }

    void key(WPARAM virtualKey) {
        // The lParam values follow the Win32 key message layout: 1 is the repeat count, and
        // 0xC0000001 also sets the previous-state and transition bits that a key-up carries.
        SendMessageW(view_, WM_KEYDOWN, virtualKey, 1);
        SendMessageW(view_, WM_KEYUP, virtualKey, 0xC0000001);
    }

    void select(std::initializer_list<int> rows) {
        // Index -1 applies the state to every item, so the earlier selection is cleared before the
        // given rows are selected.
        ListView_SetItemState(view_, -1, 0, LVIS_SELECTED);
        for (int row : rows) ListView_SetItemState(view_, row, LVIS_SELECTED, LVIS_SELECTED);
    }

    // The header's arrow on `column`: 1 up, -1 down, 0 none.
    int arrow(int column) const {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(ListView_GetHeader(view_), column, &item);
        return (item.fmt & HDF_SORTUP) != 0 ? 1 : (item.fmt & HDF_SORTDOWN) != 0 ? -1 : 0;
    }

    std::vector<std::string> numbers() const {
        std::vector<std::string> out;
        for (const std::string_view n : list_->columnTexts(0)) out.emplace_back(n);
        return out;
    }

    // Opens the right-click menu from the keyboard (Shift+F10 sends the same message) and, as a
    // person on another thread, reads its items and chooses the one at `item` (0-based).
    std::vector<std::wstring> chooseFromMenu(int item) {
        std::vector<std::wstring> captions;
        const DWORD uiThread = GetCurrentThreadId();
        // WM_CONTEXTMENU is sent on this thread and returns only once the menu closes, so the
        // reading and choosing must happen on another thread. That thread polls every 10 ms, 6000
        // times, about 60 s, for a visible window of the menu class that belongs to the UI thread.
        std::thread person([&] {
            HWND menu = nullptr;
            for (int tries = 0; tries < 6000 && menu == nullptr; ++tries) {
                EnumThreadWindows(
                    uiThread,
                    [](HWND window, LPARAM found) -> BOOL {
                        if (!IsWindowVisible(window) || !platform::isClass(window, L"#32768")) return TRUE;
                        *reinterpret_cast<HWND*>(found) = window;
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(&menu));
                if (menu == nullptr) Sleep(10);
            }
            // If no menu appears, the captions stay empty and the caller's comparison fails.
            if (menu == nullptr) return;
            const auto items = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
            for (int i = 0; i < GetMenuItemCount(items); ++i) {
                wchar_t text[64] = L"";
                GetMenuStringW(items, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                captions.emplace_back(text);
            }
            // No item is highlighted when the menu opens, so item + 1 Down presses land on `item`.
            // For example, item 2 takes three presses. The keys are posted rather than sent so
            // that the menu's own loop handles them.
            for (int i = 0; i <= item; ++i) {
                PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
                PostMessageW(menu, WM_KEYUP, VK_DOWN, 0xC0000001);
            }
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageW(menu, WM_KEYUP, VK_RETURN, 0xC0000001);
        });
        // An lParam of -1 marks the menu as opened from the keyboard rather than at a mouse
        // position.
        SendMessageW(view_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view_), -1);
        person.join();
        return captions;
    }

    app::MainWindow window_;
    platform::ListControl* list_ = nullptr;
    HWND view_ = nullptr;
};

TEST_F(ListActions, HeaderClicksSortEachColumnKindBothWaysWithTheArrow) {
    struct Step {
        int column;
        std::vector<std::string> numbers;
        int arrow;
    };
    // The numbers are each row's first numbers, which move with their rows, so they trace the
    // order. A first click on a column sorts ascending with the up arrow, and a second click
    // reverses it. Empty cells and "x" sort last both ways. For example, column 2 holds 300, "",
    // 300 and 45, so ascending gives 4, 1, 3, 2 and descending gives 1, 3, 4, 2, with the tie
    // between rows 1 and 3 keeping their order.
    const Step steps[] = {
        {2, {"4", "1", "3", "2"}, 1},  {2, {"1", "3", "4", "2"}, -1}, {4, {"3", "1", "4", "2"}, 1},
        {4, {"2", "1", "4", "3"}, -1}, {3, {"1", "2", "4", "3"}, 1},  {3, {"2", "4", "1", "3"}, -1},
        {1, {"2", "4", "1", "3"}, 1},
        {1, {"3", "1", "4", "2"}, -1}, {0, {"1", "2", "3", "4"}, 1},
    };
    for (const Step& step : steps) {
        clickHeader(step.column);
        EXPECT_EQ(numbers(), step.numbers) << "column " << step.column;
        for (int column = 0; column < 8; ++column) {
            EXPECT_EQ(arrow(column), column == step.column ? step.arrow : 0) << step.column << " " << column;
        }
    }
    // New rows come unsorted, and the arrow goes.
    list_->appendRows({{"", "new", "1"}}, 0);
    // After the append the arrow is gone, and the new row takes number 5 after the four already
    // there.
    EXPECT_EQ(arrow(0), 0);
    EXPECT_EQ(list_->cellText(4, 0), "5");
}

TEST_F(ListActions, CtrlACtrlCAndTheMenuCopyTheSelectedRows) {
    // Several rows can be selected at once.
    select({0, 3});
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 3}));
    platform::setClipboardText("before");
    {
        const CtrlDown ctrl;
        key('C');
    }
    // The copy gives one line per selected row in list order, with its number. Cells are joined by
    // TABs with no TAB after the last one, and an empty cell stays as an empty field.
    EXPECT_EQ(platform::clipboardText(), "1\t" + gbk("车") + "\t300\t5\t1.50%\t0.20%\t1.20\t80\r\n" + "4\t" +
                                             gbk("波") + "\t45\t7\t1.50%\t0.10%\t\t200\r\n");

    select({1});
    platform::setClipboardText("before");
    const std::vector<std::wstring> captions = chooseFromMenu(0);
    EXPECT_EQ(captions, (std::vector<std::wstring>{platform::toWide(gbk("复制所选行")),
                                                   platform::toWide(gbk("删除所选行")),
                                                   platform::toWide(gbk("清空列表"))}));
    EXPECT_EQ(platform::clipboardText(), "2\t" + gbk("阿") + "\t\t7\t12.00%\t-\t0.90\t80\r\n");

    {
        const CtrlDown ctrl;
        key('A');
    }
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ListActions, DeleteAndClearAskFirstAndRenumber) {
    select({1, 2});
    // The No answer leaves all four rows in place. The question names the count of selected rows.
    platform::queueMessageAnswer(platform::Answer::No);
    key(VK_DELETE);
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("确定删除所选的 2 行吗？")});
    EXPECT_EQ(list_->rowCount(), 4);

    platform::queueMessageAnswer(platform::Answer::Yes);
    key(VK_DELETE);
    // The rows left are renumbered 1 and 2.
    EXPECT_EQ(list_->snapshot(), (std::vector<platform::ListRow>{
                                     {"1", gbk("车"), "300", "5", "1.50%", "0.20%", "1.20", "80"},
                                     {"2", gbk("波"), "45", "7", "1.50%", "0.10%", "", "200"}}));

    platform::clearShownMessages();
    platform::queueMessageAnswer(platform::Answer::No);
    // Item 2 of the menu is the clear, which names the count of all rows in its question.
    chooseFromMenu(2);
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("确定清空列表中的全部 2 行吗？")});
    EXPECT_EQ(list_->rowCount(), 2);
    platform::queueMessageAnswer(platform::Answer::Yes);
    chooseFromMenu(2);
    EXPECT_EQ(list_->rowCount(), 0);
    // The native control is checked as well, so the clear reached the view and not only the model.
    EXPECT_EQ(ListView_GetItemCount(view_), 0);
}

}  // namespace
