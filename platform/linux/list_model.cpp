/*
 * Keeps a ListControl's rows in a LockedListTable and presents them to a QTableView. Each public
 * change runs its body through onUiThread and brackets table_.change with the begin/end or
 * dataChanged signals Qt's model protocol expects. The view's reads go through table_.viewed().
 * The sort indicator lives in indicator_ and is copied onto the attached view's header by
 * showSortIndicator; changes that drop the sort order clear it first.
 */
#include "platform/linux/list_model.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "platform/ui_bridge.h"
#include "platform/linux/widgets.h"

namespace platform {

ListModel::ListModel(std::vector<ListControl::Column> columns) : table_(std::move(columns)) {}

void ListModel::setCellText(int row, int column, std::string_view text) {
    // onUiThread returns the lambda's result (see appendRows), so the lambda has run before the
    // call returns and the references it captures are still alive.
    onUiThread([&] {
        // dataChanged is sent only when the table's setCellText returns true.
        if (table_.change([&](ListTable& t) { return t.setCellText(row, column, text); })) {
            emit dataChanged(index(row, column), index(row, column));
        }
    });
}

void ListModel::deleteRow(int row) {
    onUiThread([&] {
        // An unknown row is ignored before beginRemoveRows, which must name a row that exists.
        if (!table_.viewed().hasRow(row)) return;
        beginRemoveRows(QModelIndex(), row, row);
        table_.change([&](ListTable& t) { t.removeRow(row); });
        endRemoveRows();
    });
}

int ListModel::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return onUiThread([&] {
        // fitRows prepares rows against numberColumn and gives the index of the first appended
        // row: if that is 10 and three rows remain, beginInsertRows announces rows 10 to 12.
        const int first = table_.viewed().fitRows(rows, numberColumn);
        if (rows.empty()) return first;
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
        table_.change([&](ListTable& t) { t.append(std::move(rows)); });
        endInsertRows();
        // New rows come unsorted, below the sorted ones.
        indicator_ = {};
        showSortIndicator();
        return first;
    });
}

void ListModel::deleteRows(std::vector<int> rows, int numberColumn) {
    // The removed rows are freed here, on the caller's thread.
    const std::vector<ListRow> removed = onUiThread([&] {
        std::vector<ListRow> gone;
        // An empty mark list means nothing is removed and no reset happens; the renumbering below
        // runs either way.
        const std::vector<char> marked = table_.viewed().markRows(rows);
        if (!marked.empty()) {
            // A model reset costs one step for any number of removed rows, where one removal signal
            // per row would make the view do O(n) work for each.
            beginResetModel();
            table_.change([&](ListTable& t) { t.removeMarked(marked, gone); });
            endResetModel();
        }
        // Renumbers numberColumn after the removal, in the same visit to the UI thread.
        renumberHere(numberColumn);
        return gone;
    });
}

void ListModel::renumber(int column) {
    onUiThread([&] { renumberHere(column); });
}

void ListModel::reorderRows(std::vector<int> order, SortIndicator indicator) {
    onUiThread([&] {
        // An order whose length differs from the row count is ignored, and the indicator stays as
        // it was.
        if (order.size() != static_cast<size_t>(table_.viewed().rowCount())) return;
        // A reset costs one step for any number of rows; it also clears the selection, whose rows moved.
        beginResetModel();
        const bool reordered = table_.change([&](ListTable& t) { return t.reorder(order); });
        endResetModel();
        // The reset runs whether or not reorder succeeds; only a successful one takes the new
        // indicator.
        if (!reordered) return;
        indicator_ = indicator;
        showSortIndicator();
    });
}

void ListModel::clearRows() {
    // The rows are freed here, on the caller's thread.
    const std::vector<ListRow> removed = onUiThread([&] {
        beginResetModel();
        std::vector<ListRow> gone = table_.change([&](ListTable& t) { return t.takeAll(); });
        endResetModel();
        // An emptied list has no sort order, so the indicator is cleared along with the rows.
        indicator_ = {};
        showSortIndicator();
        return gone;
    });
}

SortIndicator ListModel::sortIndicator() const {
    // indicator_ is written only on the UI thread, so it is read there too.
    return onUiThread([&] { return indicator_; });
}

std::vector<int> ListModel::selectedRows() const {
    return onUiThread([&] {
        std::vector<int> rows;
        // Before attach, or once the view is gone (view_ is a QPointer and becomes null), no rows
        // are selected.
        if (view_ == nullptr || view_->selectionModel() == nullptr) return rows;
        // The selection is a few ranges even when it covers 100,000 rows: walk the ranges, not indexes.
        for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
        }
        // Ranges can overlap or come out of order, so rows are sorted and duplicates dropped:
        // ranges 5..7 and 6..8 give 5, 6, 7, 8.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    });
}

void ListModel::setActions(ListActions actions) {
    onUiThread([&] { actions_ = std::move(actions); });
}

void ListModel::attach(QTableView* view) {
    view_ = view;
    // Shows the current indicator at once, so a view attached after a sort matches the model.
    showSortIndicator();
}

void ListModel::showSortIndicator() {
    if (view_ == nullptr) return;
    QHeaderView* header = view_->horizontalHeader();
    // A negative column hides the arrow, though setSortIndicator below still receives it.
    header->setSortIndicatorShown(indicator_.column >= 0);
    header->setSortIndicator(indicator_.column, indicator_.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ListModel::renumberHere(int column) {
    // Nothing is emitted when renumber reports no change; otherwise one dataChanged covers the
    // whole column, from row 0 to the last.
    if (!table_.change([&](ListTable& t) { return t.renumber(column); })) return;
    emit dataChanged(index(0, column), index(table_.viewed().rowCount() - 1, column));
}

int ListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for a child level, which a flat table does not have.
    return parent.isValid() ? 0 : table_.viewed().rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.viewed().columnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or a cell the table does not have, gives an empty QVariant for every role.
    const std::string* text = index.isValid() ? table_.viewed().cell(index.row(), index.column()) : nullptr;
    if (text == nullptr) return {};
    if (role == Qt::DisplayRole) return toQString(*text);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= table_.viewed().columnCount()) return {};
    if (role == Qt::DisplayRole) return toQString(table_.viewed().columnTitle(section));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

}  // namespace platform
