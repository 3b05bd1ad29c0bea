#pragma once
// The Qt side of platform/list_control.h: the list's rows and titles as the table model that a
// QTableView shows. The operations are those of ListControl, each run on the UI thread.

#include <QAbstractTableModel>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_control.h"

namespace platform {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(std::vector<ListControl::Column> columns);

    int columnCount() const;
    std::string columnTitle(int column) const;
    int columnWidth(int column) const;
    int rowCount() const;
    std::string cellText(int row, int column) const;
    void setCellText(int row, int column, std::string_view text);
    void deleteRow(int row);
    int appendRows(std::vector<ListRow> rows, int numberColumn);
    std::vector<std::string> columnTexts(int column) const;
    void deleteRows(std::vector<int> rows);
    void renumber(int column);
    std::vector<ListRow> snapshot() const;

    // QAbstractTableModel, for the view (UI thread).
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ListControl::Column> columns_;
    std::vector<ListRow> rows_;
};

}  // namespace platform
