#include "platform/list_model.h"

#include <algorithm>

#include "platform/ui_bridge.h"
#include "platform/widgets.h"

namespace platform {

ListModel::ListModel(std::vector<ListControl::Column> columns) : columns_(std::move(columns)) {}

int ListModel::columnCount() const {
    return onUiThread([&] { return static_cast<int>(columns_.size()); });
}

std::string ListModel::columnTitle(int column) const {
    return onUiThread([&] {
        return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[column].title
                                                                         : std::string();
    });
}

int ListModel::columnWidth(int column) const {
    return onUiThread([&] {
        return column >= 0 && column < static_cast<int>(columns_.size()) ? columns_[column].width : 0;
    });
}

int ListModel::rowCount() const {
    return onUiThread([&] { return static_cast<int>(rows_.size()); });
}

std::string ListModel::cellText(int row, int column) const {
    return onUiThread([&] {
        if (row < 0 || row >= static_cast<int>(rows_.size())) return std::string();
        if (column < 0 || column >= static_cast<int>(columns_.size())) return std::string();
        return rows_[row][column];
    });
}

void ListModel::setCellText(int row, int column, std::string_view text) {
    onUiThread([&] {
        if (row < 0 || row >= static_cast<int>(rows_.size())) return;
        if (column < 0 || column >= static_cast<int>(columns_.size())) return;
        rows_[row][column] = std::string(text);
        emit dataChanged(index(row, column), index(row, column));
    });
}

void ListModel::deleteRow(int row) {
    onUiThread([&] {
        if (row < 0 || row >= static_cast<int>(rows_.size())) return;
        beginRemoveRows(QModelIndex(), row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    });
}

int ListModel::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return onUiThread([&] {
        const int first = static_cast<int>(rows_.size());
        if (rows.empty()) return first;
        const size_t width = columns_.size();
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].resize(width);
            if (numberColumn >= 0 && numberColumn < static_cast<int>(width)) {
                rows[i][numberColumn] = std::to_string(first + static_cast<int>(i) + 1);
            }
        }
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
        return first;
    });
}

std::vector<std::string> ListModel::columnTexts(int column) const {
    return onUiThread([&] {
        std::vector<std::string> texts;
        if (column < 0 || column >= static_cast<int>(columns_.size())) return texts;
        texts.reserve(rows_.size());
        for (const ListRow& row : rows_) texts.push_back(row[column]);
        return texts;
    });
}

void ListModel::deleteRows(std::vector<int> rows) {
    onUiThread([&] {
        std::vector<char> doomed(rows_.size(), 0);
        bool any = false;
        for (int r : rows) {
            if (r >= 0 && r < static_cast<int>(rows_.size())) doomed[r] = any = true;
        }
        if (!any) return;
        // A model reset costs one step for any number of removed rows, where one removal signal per
        // row would make the view do O(n) work for each.
        beginResetModel();
        size_t kept = 0;
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (!doomed[i]) {
                if (kept != i) rows_[kept] = std::move(rows_[i]);
                ++kept;
            }
        }
        rows_.resize(kept);
        endResetModel();
    });
}

void ListModel::renumber(int column) {
    onUiThread([&] {
        if (column < 0 || column >= static_cast<int>(columns_.size()) || rows_.empty()) return;
        for (size_t i = 0; i < rows_.size(); ++i) rows_[i][column] = std::to_string(i + 1);
        emit dataChanged(index(0, column), index(static_cast<int>(rows_.size()) - 1, column));
    });
}

std::vector<ListRow> ListModel::snapshot() const {
    return onUiThread([&] { return rows_; });
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    if (role == Qt::DisplayRole) return toQString(rows_[index.row()][index.column()]);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) return toQString(columns_[section].title);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

ListControl::ListControl(std::vector<Column> columns) : model_(std::make_unique<ListModel>(std::move(columns))) {}
ListControl::~ListControl() = default;
int ListControl::columnCount() const { return model_->columnCount(); }
std::string ListControl::columnTitle(int column) const { return model_->columnTitle(column); }
int ListControl::columnWidth(int column) const { return model_->columnWidth(column); }
int ListControl::rowCount() const { return model_->rowCount(); }
std::string ListControl::cellText(int row, int column) const { return model_->cellText(row, column); }
void ListControl::setCellText(int row, int column, std::string_view text) { model_->setCellText(row, column, text); }
void ListControl::deleteRow(int row) { model_->deleteRow(row); }
int ListControl::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return model_->appendRows(std::move(rows), numberColumn);
}
std::vector<std::string> ListControl::columnTexts(int column) const { return model_->columnTexts(column); }
void ListControl::deleteRows(std::vector<int> rows) { model_->deleteRows(std::move(rows)); }
void ListControl::renumber(int column) { model_->renumber(column); }
std::vector<ListRow> ListControl::snapshot() const { return model_->snapshot(); }

}  // namespace platform
