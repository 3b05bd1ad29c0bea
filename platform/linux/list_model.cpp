#include "platform/linux/list_model.h"

#include "platform/ui_bridge.h"
#include "platform/linux/widgets.h"

namespace platform {

ListModel::ListModel(std::vector<ListControl::Column> columns) : table_(std::move(columns)) {}

void ListModel::setCellText(int row, int column, std::string_view text) {
    onUiThread([&] {
        if (table_.change([&](ListTable& t) { return t.setCellText(row, column, text); })) {
            emit dataChanged(index(row, column), index(row, column));
        }
    });
}

void ListModel::deleteRow(int row) {
    onUiThread([&] {
        if (!table_.viewed().hasRow(row)) return;
        beginRemoveRows(QModelIndex(), row, row);
        table_.change([&](ListTable& t) { t.removeRow(row); });
        endRemoveRows();
    });
}

int ListModel::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return onUiThread([&] {
        const int first = table_.viewed().fitRows(rows, numberColumn);
        if (rows.empty()) return first;
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
        table_.change([&](ListTable& t) { t.append(std::move(rows)); });
        endInsertRows();
        return first;
    });
}

void ListModel::deleteRows(std::vector<int> rows, int numberColumn) {
    // The removed rows are freed here, on the caller's thread.
    const std::vector<ListRow> removed = onUiThread([&] {
        std::vector<ListRow> gone;
        const std::vector<char> marked = table_.viewed().markRows(rows);
        if (!marked.empty()) {
            // A model reset costs one step for any number of removed rows, where one removal signal
            // per row would make the view do O(n) work for each.
            beginResetModel();
            table_.change([&](ListTable& t) { t.removeMarked(marked, gone); });
            endResetModel();
        }
        renumberHere(numberColumn);
        return gone;
    });
}

void ListModel::renumber(int column) {
    onUiThread([&] { renumberHere(column); });
}

void ListModel::renumberHere(int column) {
    if (!table_.change([&](ListTable& t) { return t.renumber(column); })) return;
    emit dataChanged(index(0, column), index(table_.viewed().rowCount() - 1, column));
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.viewed().rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.viewed().columnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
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
