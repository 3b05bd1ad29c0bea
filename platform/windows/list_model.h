#pragma once
// The Windows side of platform/list_control.h: the list's rows and titles, kept on the UI thread and
// shown by a report-mode list view in virtual mode, which asks for the text of each cell it paints.
// The changes of ListControl run here on the UI thread and tell the view what changed.

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/list_control.h"
#include "platform/locked_list_table.h"

namespace platform {

class ListModel {
  public:
    explicit ListModel(std::vector<ListControl::Column> columns);

    const LockedListTable& table() const { return table_; }

    void setCellText(int row, int column, std::string_view text);
    void deleteRow(int row);
    int appendRows(std::vector<ListRow> rows, int numberColumn);
    void deleteRows(std::vector<int> rows, int numberColumn);
    void renumber(int column);
    void reorderRows(std::vector<int> order, SortIndicator indicator);
    void clearRows();
    SortIndicator sortIndicator() const;
    std::vector<int> selectedRows() const;
    void setActions(ListActions actions);
    // For the window, on the UI thread: what the user's clicks, keys and menu do.
    const ListActions& actions() const { return actions_; }

    // For the window, on the UI thread: the list view that shows the rows from now on (nullptr: none),
    // and the text of the cell it asks for (its LVN_GETDISPINFOW).
    void attach(HWND view);
    void fillCell(NMLVDISPINFOW& request) const;

  private:
    // On the UI thread.
    void renumberHere(int column);
    // The first row the view shows selected, -1 for none.
    int selectedRow() const;
    // The header's arrow: HDF_SORTUP or HDF_SORTDOWN on the indicator's column, none elsewhere.
    void showSortIndicator();
    // Tells the view the row count after the rows moved or went, with none selected.
    void showNewRows();
    // Tells the view the row count after rows went, with the selection moved to `selected` (the
    // view keeps it by index, not by row) and the rows in sight painted again.
    void showRemoval(int selected);
    // Appends come in bursts of hundreds from a query's worker, and each new count makes the view
    // redraw its scroll bar at once, which costs milliseconds under wine (up to a hundred when the
    // machine is busy, as after a pass over 100,000 rows). So the view stops drawing at the first
    // append of a burst, and at a pass's bulk removal, and draws everything once kRedrawPauseMs
    // later: it still knows every row at once, and shows them at most that much later.
    void pauseRedraw();
    void resumeRedraw();
    static void CALLBACK onRedrawTimer(HWND view, UINT, UINT_PTR model, DWORD);
    static constexpr UINT kRedrawPauseMs = 100;
    bool redrawPaused_ = false;

    LockedListTable table_;
    HWND view_ = nullptr;
    SortIndicator indicator_;
    ListActions actions_;
};

}  // namespace platform
