/*
 * Holds the list's columns and rows and applies each operation only after checking the indexes.
 * Edits, appends, removals and renumbering bump version_, so two equal readings of it saw the same
 * rows. Most operations answer what they did, as false, an empty marking or an index, for the
 * caller to pick the right view signal. The removals also carry a tracked row and return where it
 * ends up.
 */
#include "platform/list_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace platform {

ListTable::ListTable(std::vector<ListControl::Column> columns) : columns_(std::move(columns)) {}

int ListTable::columnCount() const {
    return static_cast<int>(columns_.size());
}

std::string ListTable::columnTitle(int column) const {
    return hasColumn(column) ? columns_[column].title : std::string();
}

int ListTable::columnWidth(int column) const {
    return hasColumn(column) ? columns_[column].width : 0;
}

int ListTable::rowCount() const {
    return static_cast<int>(rows_.size());
}

bool ListTable::hasRow(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size());
}

bool ListTable::hasColumn(int column) const {
    return column >= 0 && column < static_cast<int>(columns_.size());
}

const std::string* ListTable::cell(int row, int column) const {
    return hasRow(row) && hasColumn(column) ? &rows_[row][column] : nullptr;
}

std::string ListTable::cellText(int row, int column) const {
    const std::string* text = cell(row, column);
    return text != nullptr ? *text : std::string();
}

bool ListTable::setCellText(int row, int column, std::string_view text) {
    if (!hasRow(row) || !hasColumn(column)) return false;
    rows_[row][column] = std::string(text);
    ++version_;
    return true;
}

// It works on the caller's vector before anything changes, so the new range is known first: with 4
// rows there and 2 appended with numberColumn 0, first is 4 and the rows get "5" and "6".
int ListTable::fitRows(std::vector<ListRow>& rows, int numberColumn) const {
    const int first = static_cast<int>(rows_.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // resize pads short rows with empty strings and cuts long ones, so each appended row has
        // one cell per column, as cell() assumes when it indexes rows_[row][column].
        rows[i].resize(columns_.size());
        if (hasColumn(numberColumn)) rows[i][numberColumn] = std::to_string(first + static_cast<int>(i) + 1);
    }
    return first;
}

void ListTable::append(std::vector<ListRow> rows) {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    ++version_;
}

int ListTable::removeRow(int row, int tracked) {
    rows_.erase(rows_.begin() + row);
    ++version_;
    // Removing row 3: tracked 1 stays 1, tracked 3 becomes -1, tracked 5 becomes 4, and -1 stays
    // -1 because it is below any row.
    return tracked < row ? tracked : tracked == row ? -1 : tracked - 1;
}

std::vector<char> ListTable::markRows(const std::vector<int>& rows) const {
    std::vector<char> marked(rows_.size(), 0);
    bool any = false;
    for (int r : rows) {
        // A repeat sets the same flag again and an index outside the table is skipped; when
        // nothing hit a row, the cleared vector tells the caller there is nothing to remove.
        if (hasRow(r)) marked[r] = any = true;
    }
    if (!any) marked.clear();
    return marked;
}

int ListTable::removeMarked(const std::vector<char>& marked, std::vector<ListRow>& removed, int tracked) {
    removed.reserve(removed.size() + static_cast<size_t>(std::count(marked.begin(), marked.end(), 1)));
    int trackedAfter = -1;
    size_t kept = 0;
    // kept trails i, so each surviving row moves down once and the pass stays linear for any
    // number of removals: flags 0,1,0,1,0 keep rows 0, 2 and 4 as 0, 1 and 2.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (marked[i]) {
            removed.push_back(std::move(rows_[i]));
            continue;
        }
        // Only kept rows can match here, so a tracked row that was removed leaves trackedAfter at
        // -1.
        if (static_cast<int>(i) == tracked) trackedAfter = static_cast<int>(kept);
        if (kept != i) rows_[kept] = std::move(rows_[i]);
        ++kept;
    }
    rows_.resize(kept);
    ++version_;
    return trackedAfter;
}

bool ListTable::reorder(const std::vector<int>& order) {
    // The size check together with the seen flags means every index appears once: for 3 rows
    // {2,0,1} passes, while {0,0,1} fails at the second 0.
    if (order.size() != rows_.size()) return false;
    std::vector<char> seen(rows_.size(), 0);
    for (int r : order) {
        if (!hasRow(r) || seen[r]) return false;
        seen[r] = 1;
    }
    std::vector<ListRow> reordered;
    reordered.reserve(rows_.size());
    for (int r : order) reordered.push_back(std::move(rows_[r]));
    rows_ = std::move(reordered);
    return true;
}

std::vector<ListRow> ListTable::takeAll() {
    return std::exchange(rows_, {});
}

ColumnTexts ListTable::columnTexts(int column) const {
    return hasColumn(column) ? ColumnTexts(rows_, static_cast<size_t>(column)) : ColumnTexts();
}

bool ListTable::renumber(int column) {
    if (!hasColumn(column) || rows_.empty()) return false;
    // i + 1 makes the numbering start at "1" in the first row.
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i][column] = std::to_string(i + 1);
    ++version_;
    return true;
}

}  // namespace platform
