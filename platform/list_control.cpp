// ListControl on either platform: the readers read the table on their own thread, the writers go to
// the platform's ListModel, which changes the table on the UI thread and tells its view.
#ifdef _WIN32
#include "platform/windows/list_model.h"
#else
#include "platform/linux/list_model.h"
#endif


namespace platform {

// The model is the only member, so the table and every change live there; ListControl only
// forwards.
ListControl::ListControl(std::vector<Column> columns)
    : model_(std::make_unique<ListModel>(std::move(columns))) {}
ListControl::~ListControl() = default;

int ListControl::columnCount() const {
    // Each reader hands a lambda to the table's read(), which runs it under the lock on another
    // thread and directly on the UI thread, so the answer comes from the table between two
    // changes.
    return model_->table().read([&](const ListTable& t) { return t.columnCount(); });
}
std::string ListControl::columnTitle(int column) const {
    return model_->table().read([&](const ListTable& t) { return t.columnTitle(column); });
}
int ListControl::columnWidth(int column) const {
    return model_->table().read([&](const ListTable& t) { return t.columnWidth(column); });
}
int ListControl::rowCount() const {
    return model_->table().read([&](const ListTable& t) { return t.rowCount(); });
}
std::string ListControl::cellText(int row, int column) const {
    return model_->table().read([&](const ListTable& t) { return t.cellText(row, column); });
}
ColumnTexts ListControl::columnTexts(int column) const {
    return model_->table().read([&](const ListTable& t) { return t.columnTexts(column); });
}
std::vector<ListRow> ListControl::snapshot(unsigned long long* version) const {
    return model_->table().read([&](const ListTable& t) {
        // The version is read in the same read() as the rows, so it describes exactly this copy:
        // if the copy reads 7 and a later version() is still 7, no row or cell has changed since.
        if (version != nullptr) *version = t.version();
        return t.rows();
    });
}
unsigned long long ListControl::version() const {
    return model_->table().read([&](const ListTable& t) { return t.version(); });
}

void ListControl::setCellText(int row, int column, std::string_view text) {
    // The writers only forward to the model, which makes the change on the UI thread and tells the
    // view.
    model_->setCellText(row, column, text);
}
void ListControl::deleteRow(int row) {
    model_->deleteRow(row);
}
int ListControl::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return model_->appendRows(std::move(rows), numberColumn);
}
void ListControl::deleteRows(std::vector<int> rows, int numberColumn) {
    model_->deleteRows(std::move(rows), numberColumn);
}
void ListControl::renumber(int column) {
    model_->renumber(column);
}
void ListControl::reorderRows(std::vector<int> order, SortIndicator indicator) {
    model_->reorderRows(std::move(order), indicator);
}
void ListControl::clearRows() {
    model_->clearRows();
}
SortIndicator ListControl::sortIndicator() const {
    return model_->sortIndicator();
}
std::vector<int> ListControl::selectedRows() const {
    // The selection comes from the model rather than from the table, which holds no selection.
    return model_->selectedRows();
}
void ListControl::setActions(ListActions actions) {
    model_->setActions(std::move(actions));
}

}  // namespace platform
