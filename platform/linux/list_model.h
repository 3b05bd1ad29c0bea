#pragma once
// The Qt side of platform/list_control.h: the list's table as the model that a QTableView shows. The
// changes of ListControl run here on the UI thread and tell the view what changed.

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_control.h"
#include "platform/locked_list_table.h"

namespace platform {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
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

    // UI thread: the view that shows the rows from now on, whose header shows the sort indicator and
    // whose selection selectedRows() reads; and what the user's clicks, keys and menu do.
    void attach(QTableView* view);
    const ListActions& actions() const { return actions_; }
    // Shows the model's indicator on the header again (a click on a header flips the header's own).
    void showSortIndicator();

    // QAbstractTableModel, for the view (UI thread).
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    // On the UI thread.
    void renumberHere(int column);

    LockedListTable table_;
    QPointer<QTableView> view_;
    SortIndicator indicator_;
    ListActions actions_;
};

}  // namespace platform
