#pragma once
// The report-mode list: a table of text cells in code page 936, shown by the platform's list view.
// It stands in for the list view control, so every operation may be called from any thread and is
// synchronous. A change runs on the UI thread (platform/ui_bridge.h) and returns when the view knows
// of it; a read runs on the calling thread while no change runs. So each operation is atomic with
// respect to every other. Built for 100,000 rows: a change costs one UI-thread step for any number
// of rows, and a worker's bulk read costs the UI thread nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/column_texts.h"

namespace platform {

using ListRow = std::vector<std::string>;

// What the user asks of the list with the mouse and the keys, each handler run on the UI thread.
struct ListActions {
    struct MenuItem {
        std::string caption;  // code page 936
        std::function<void()> chosen;
    };
    std::function<void(int column)> headerClicked;  // a click on a column's header
    std::function<void()> copyKey;                   // Ctrl+C
    std::function<void()> deleteKey;                 // Delete
    std::vector<MenuItem> menu;                      // the right-click menu, in this order
};

// The arrow a column's header shows; column -1 shows none.
struct SortIndicator {
    int column = -1;
    bool ascending = true;
    bool operator==(const SortIndicator&) const = default;
};

// What the window's view shows: the list's rows and titles (platform/linux/list_model.h on Linux,
// platform/windows/list_model.h on Windows).
class ListModel;

class ListControl {
public:
    struct Column {
        std::string title;
        int width;
    };
    explicit ListControl(std::vector<Column> columns);
    ~ListControl();
    ListControl(const ListControl&) = delete;
    ListControl& operator=(const ListControl&) = delete;

    int columnCount() const;
    std::string columnTitle(int column) const;  // "" outside the columns
    int columnWidth(int column) const;
    int rowCount() const;

    // "" outside the table.
    std::string cellText(int row, int column) const;
    // Does nothing outside the table.
    void setCellText(int row, int column, std::string_view text);
    void deleteRow(int row);

    // Appends whole rows (missing cells empty, surplus cells dropped) in one step; `numberColumn`, when
    // not negative, gets each row's 1-based running number, counted on from the rows already there.
    // Returns the index of the first appended row.
    int appendRows(std::vector<ListRow> rows, int numberColumn = -1);

    // The texts of one column, all rows, in one step; empty outside the columns.
    ColumnTexts columnTexts(int column) const;
    // Deletes the rows at the given indexes (any order, repeats and out-of-range ignored) in one step;
    // `numberColumn`, when not negative, is then renumbered 1, 2, 3 ... in the same step, whether or
    // not a row went.
    void deleteRows(std::vector<int> rows, int numberColumn = -1);
    // Writes 1, 2, 3 ... into `column` of every row.
    void renumber(int column);
    // Every row, in one step; `version`, when given, gets version() of the rows copied.
    std::vector<ListRow> snapshot(unsigned long long* version = nullptr) const;
    // A count of the changes of rows and cells so far: equal readings saw the same rows.
    unsigned long long version() const;

    // Puts the rows in the order `order` gives (row i becomes the row that was at order[i]) and shows
    // `indicator` on the header, in one step. Does nothing unless `order` holds every row's index
    // exactly once, as when rows came or went since it was worked out.
    void reorderRows(std::vector<int> order, SortIndicator indicator);
    // Removes every row in one step.
    void clearRows();
    // The header's arrow; appending rows takes it away, since they come unsorted.
    SortIndicator sortIndicator() const;
    // The rows the view shows selected, in ascending order.
    std::vector<int> selectedRows() const;
    // UI thread, once the window shows the list: what its clicks, keys and menu do.
    void setActions(ListActions actions);

    // For the window that shows the list.
    ListModel& model() const { return *model_; }

private:
    std::unique_ptr<ListModel> model_;
};

}  // namespace platform
