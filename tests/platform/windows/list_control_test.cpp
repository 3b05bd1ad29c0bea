// The result list on Win32: the rows kept by the list, shown by a virtual-mode list view that asks
// for each cell it paints, changed in bulk from workers while the UI thread reads and paints.

#include "platform/list_control.h"

#include <gtest/gtest.h>

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <commctrl.h>

#include <string>
#include <thread>

#include "app/window_layout.h"
#include "platform/gbk_literal.h"
#include "platform/window.h"
#include "platform/windows/native_controls.h"
#include "tests/main/windows_application.h"
#include "tests/support/ui_timer.h"
#include "tests/support/wait.h"

namespace {

using platform::gbk;
using platform::ListRow;

constexpr int kRows = 100000;

// What the view shows in a cell, as it paints it: the text it asks the list for.
std::string shownText(HWND view, int row, int column) {
    wchar_t text[260] = L"";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return platform::fromWide(text);
}

int selectedRow(HWND view) { return ListView_GetNextItem(view, -1, LVNI_SELECTED); }

std::vector<ListRow> keywordRows(int count, int first = 0) {
    std::vector<ListRow> rows;
    rows.reserve(count);
    for (int i = first; i < first + count; ++i) rows.push_back({"", gbk("连衣裙") + std::to_string(i), "7"});
    return rows;
}

class ResultList : public testing::Test {
protected:
    platform::Window window{app::mainWindowLayout()};
    platform::ListControl& list = *window.list("resultList");
    HWND view = platform::nativeHandle(window.control("resultList"));
};

TEST_F(ResultList, HundredThousandRowsAppendDeleteAndRenumberInBulk) {
    window.show();
    EXPECT_EQ(list.appendRows(keywordRows(kRows), 0), 0);
    ASSERT_EQ(list.rowCount(), kRows);
    EXPECT_EQ(ListView_GetItemCount(view), kRows);
    EXPECT_EQ(shownText(view, kRows - 1, 0), "100000");
    EXPECT_EQ(shownText(view, kRows - 1, 1), gbk("连衣裙99999"));
    EXPECT_EQ(shownText(view, 0, 2), "7");
    EXPECT_EQ(shownText(view, 0, 7), "") << "missing cells are empty";
    ListView_EnsureVisible(view, kRows - 1, FALSE);
    UpdateWindow(view);

    std::vector<int> odd;
    for (int row = 1; row < kRows; row += 2) odd.push_back(row);
    list.deleteRows(odd);
    ASSERT_EQ(list.rowCount(), kRows / 2);
    EXPECT_EQ(ListView_GetItemCount(view), kRows / 2);
    EXPECT_EQ(shownText(view, 1, 1), gbk("连衣裙2"));
    EXPECT_EQ(shownText(view, 1, 0), "3") << "numbers stay until renumbered";
    list.renumber(0);
    EXPECT_EQ(shownText(view, 1, 0), "2");
    EXPECT_EQ(shownText(view, kRows / 2 - 1, 0), "50000");
    const platform::ColumnTexts numbers = list.columnTexts(0);
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kRows / 2));
    for (int i = 0; i < kRows / 2; ++i) ASSERT_EQ(numbers[i], std::to_string(i + 1));
}

TEST_F(ResultList, TheSelectionStaysWithItsRowWhenRowsBeforeItGo) {
    list.appendRows(keywordRows(10), 0);
    ListView_SetItemState(view, 5, LVIS_SELECTED, LVIS_SELECTED);
    list.deleteRows({1, 2, 2, -1, 99});
    EXPECT_EQ(selectedRow(view), 3);
    EXPECT_EQ(list.cellText(3, 1), gbk("连衣裙5"));
    list.deleteRow(7);  // after it
    EXPECT_EQ(selectedRow(view), 3);
    list.deleteRow(0);  // before it
    EXPECT_EQ(selectedRow(view), 2);
    list.deleteRow(2);  // the row itself
    EXPECT_EQ(selectedRow(view), -1);
    EXPECT_EQ(ListView_GetItemCount(view), list.rowCount());
}

TEST_F(ResultList, CellsOutsideTheTableAreEmptyAndLeftAlone) {
    EXPECT_EQ(list.appendRows({}, 0), 0);
    list.appendRows({{"a", "b", "c", "d", "e", "f", "g", "h", "surplus"}, {"only"}});
    EXPECT_EQ(list.snapshot(), (std::vector<ListRow>{{"a", "b", "c", "d", "e", "f", "g", "h"},
                                                     {"only", "", "", "", "", "", "", ""}}));
    EXPECT_EQ(list.appendRows(keywordRows(1), 0), 2);
    EXPECT_EQ(list.cellText(2, 0), "3") << "numbered on from the rows already there";
    for (auto [row, column] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 8}}) {
        SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
        EXPECT_EQ(list.cellText(row, column), "");
        list.setCellText(row, column, "x");
    }
    list.deleteRow(3);
    list.deleteRow(-1);
    list.setCellText(1, 7, gbk("高"));
    EXPECT_EQ(shownText(view, 1, 7), gbk("高"));
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_TRUE(list.columnTexts(8).empty());
    EXPECT_EQ(list.columnTitle(8), "");
    EXPECT_EQ(list.columnWidth(-1), 0);
}

// A worker appends the rows in batches while the UI thread paints the list and reads it between
// batches: every read sees whole batches, numbered on without a gap, and the view the same count.
TEST_F(ResultList, AWorkerAppendsWhileTheUiThreadReads) {
    window.show();
    constexpr int kBatch = 1000;
    int reads = 0;
    bool armed = true;  // a check waits on the UI thread's timer
    std::vector<std::string> faults;
    std::function<void()> check = [&] {
        armed = false;
        const int rows = list.rowCount();
        if (rows % kBatch != 0) faults.push_back("part of a batch: " + std::to_string(rows));
        if (ListView_GetItemCount(view) != rows) faults.push_back("view count at " + std::to_string(rows));
        if (rows > 0 && list.cellText(rows - 1, 0) != std::to_string(rows)) faults.push_back("number at " + std::to_string(rows));
        ListView_EnsureVisible(view, rows > 0 ? rows - 1 : 0, FALSE);
        ++reads;
        if (!window.isOpen()) return;
        armed = true;
        testing_support::runOnUiThreadLater(1, check);
    };
    testing_support::runOnUiThreadLater(1, check);
    std::thread worker([&] {
        for (int first = 0; first < kRows; first += kBatch) list.appendRows(keywordRows(kBatch, first), 0);
        platform::closeWindow(window.handle());
    });
    testing_support::testApplication().run();
    worker.join();
    ASSERT_TRUE(testing_support::waitFor([&] { return !armed; }));
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_GT(reads, 0);
    const std::vector<ListRow> rows = list.snapshot();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
        ASSERT_EQ(rows[i][0], std::to_string(i + 1));
        ASSERT_EQ(rows[i][1], gbk("连衣裙") + std::to_string(i));
    }
}

// The highest row the view's scroll bar reaches.
int scrollBarEnd(HWND view) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(view, SB_VERT, &info);
    return info.nMax;
}

// A burst of appends holds the view's drawing for a moment (each new count would redraw its scroll
// bar); it knows every row at once, and its scroll bar catches up once the loop has run.
TEST_F(ResultList, TheViewDrawsAgainAfterABurstOfAppends) {
    window.show();
    for (int first = 0; first < 10000; first += 200) list.appendRows(keywordRows(200, first), 0);
    EXPECT_EQ(ListView_GetItemCount(view), 10000);
    EXPECT_EQ(shownText(view, 9999, 0), "10000");
    EXPECT_TRUE(testing_support::waitFor([&] { return scrollBarEnd(view) == 9999; }));
    list.appendRows(keywordRows(1, 10000), 0);
    EXPECT_TRUE(testing_support::waitFor([&] { return scrollBarEnd(view) == 10000; }))
        << "a later burst holds and resumes the drawing again";
}

TEST(ListControl, WorksWithoutAWindow) {
    platform::ListControl list({{"a", 10}, {"b", 20}});
    list.appendRows({{"1", "x"}, {"2", "y"}});
    list.deleteRows({0});
    EXPECT_EQ(list.snapshot(), (std::vector<ListRow>{{"2", "y"}}));
}

}  // namespace
