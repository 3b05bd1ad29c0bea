#pragma once
// The table behind a list control: its columns and rows with the bounds-checked operations of
// platform/list_control.h, and no threads or toolkit. Each platform's ListModel runs these on its UI
// thread and tells its view what changed; the answers here say what that was.

#include <string>
#include <string_view>
#include <vector>

#include "platform/list_control.h"

namespace platform {

class ListTable {
  public:
    explicit ListTable(std::vector<ListControl::Column> columns);

    int columnCount() const;
    std::string columnTitle(int column) const;  // "" outside the columns
    int columnWidth(int column) const;          // 0 outside the columns
    int rowCount() const;
    bool hasRow(int row) const;

    // The cell's text, nullptr outside the table: what the view shows, without a copy.
    const std::string* cell(int row, int column) const;
    std::string cellText(int row, int column) const;  // "" outside the table
    // False, and nothing changed, outside the table.
    bool setCellText(int row, int column, std::string_view text);

    // Makes `rows` as wide as the table (missing cells empty, surplus cells dropped) and, when
    // `numberColumn` is a column, writes each row's 1-based running number counted on from the rows
    // already there. Returns the index the first of them gets when appended.
    int fitRows(std::vector<ListRow>& rows, int numberColumn) const;
    void append(std::vector<ListRow> rows);

    // A row that the view keeps a mark on (its selection) is `tracked`; the removals return where that
    // row stands afterwards, -1 when it went or was -1.
    // Removes `row`, which must be in the table.
    int removeRow(int row, int tracked = -1);
    // One flag per row, set for each index of `rows` in the table (any order, repeats and out-of-range
    // ignored); empty when none is.
    std::vector<char> markRows(const std::vector<int>& rows) const;
    // Removes the flagged rows in one pass; the others keep their order. The removed rows are moved
    // to `removed`, so that the caller can free them where it costs the window nothing.
    int removeMarked(const std::vector<char>& marked, std::vector<ListRow>& removed, int tracked = -1);

    // Puts the rows in the order `order` gives: row i becomes the row that was at order[i]. False, and
    // nothing changed, unless `order` holds every index of the table exactly once.
    bool reorder(const std::vector<int>& order);
    // Empties the table; the rows are handed back, so that the caller can free them where it costs
    // the window nothing.
    std::vector<ListRow> takeAll();

    ColumnTexts columnTexts(int column) const;  // empty outside the columns
    // Writes 1, 2, 3 ... into `column` of every row; false when nothing changed (no such column, no rows).
    bool renumber(int column);
    const std::vector<ListRow>& rows() const { return rows_; }
    // Counts every change of the rows and their cells: two equal readings saw the same table.
    unsigned long long version() const { return version_; }

  private:
    bool hasColumn(int column) const;

    std::vector<ListControl::Column> columns_;
    std::vector<ListRow> rows_;
    unsigned long long version_ = 0;
};

}  // namespace platform
