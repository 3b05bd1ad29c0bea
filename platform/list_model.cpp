/*
 * Carries out the list's changes on the UI thread and answers the Qt view's questions about rows,
 * cells and headers. Each writer runs its work inside onUiThread, asks the table to make the
 * change, and emits the matching Qt signals only when the table reports that something changed.
 * The view's callbacks read a cell through a pointer into the table instead of copying its string.
 */
#include "platform/list_model.h"

#include "platform/ui_bridge.h"
#include "platform/widgets.h"

namespace platform {

ListModel::ListModel(std::vector<ListControl::Column> columns) : table_(std::move(columns)) {}

void ListModel::setCellText(int row, int column, std::string_view text) {
    onUiThread([&] {
        if (table_.setCellText(row, column, text)) emit dataChanged(index(row, column), index(row, column));
    });
}

void ListModel::deleteRow(int row) {
    onUiThread([&] {
        // The row is checked before beginRemoveRows, because the view must only be told of a
        // removal that then actually happens.
        if (!table_.hasRow(row)) return;
        beginRemoveRows(QModelIndex(), row, row);
        table_.removeRow(row);
        endRemoveRows();
    });
}

int ListModel::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return onUiThread([&] {
        // fitRows runs before beginInsertRows so that the announced range is right: with 10 rows
        // and 3 appended, first is 10 and the view hears of rows 10 to 12.
        const int first = table_.fitRows(rows, numberColumn);
        // An empty append announces nothing, since its range would end before it starts.
        if (rows.empty()) return first;
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
        table_.append(std::move(rows));
        endInsertRows();
        return first;
    });
}

void ListModel::deleteRows(std::vector<int> rows) {
    onUiThread([&] {
        const std::vector<char> marked = table_.markRows(rows);
        // An empty marking means no index named a row, so the view is not reset.
        if (marked.empty()) return;
        // A model reset costs one step for any number of removed rows, where one removal signal per
        // row would make the view do O(n) work for each.
        beginResetModel();
        table_.removeMarked(marked);
        endResetModel();
    });
}

void ListModel::renumber(int column) {
    onUiThread([&] {
        if (!table_.renumber(column)) return;
        // A successful renumber means there is at least one row, so rowCount() - 1 is a valid row:
        // with 5 rows the view hears of rows 0 to 4 in that column.
        emit dataChanged(index(0, column), index(table_.rowCount() - 1, column));
    });
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or one outside the table, gets an empty QVariant instead of a read past
    // the rows.
    const std::string* text = index.isValid() ? table_.cell(index.row(), index.column()) : nullptr;
    if (text == nullptr) return {};
    if (role == Qt::DisplayRole) return toQString(*text);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= table_.columnCount()) return {};
    if (role == Qt::DisplayRole) return toQString(table_.columnTitle(section));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

}  // namespace platform
