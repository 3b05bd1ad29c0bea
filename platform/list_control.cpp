// ListControl on either platform: the readers ask the table on the UI thread, the writers go to the
// platform's ListModel, which changes the table and tells its view.
#ifdef _WIN32
#include "platform/windows/list_model.h"
#else
#include "platform/list_model.h"
#endif

#include "platform/ui_bridge.h"

namespace platform {

ListControl::ListControl(std::vector<Column> columns)
    : model_(std::make_unique<ListModel>(std::move(columns))) {}
ListControl::~ListControl() = default;

int ListControl::columnCount() const {
    return onUiThread([&] { return model_->table().columnCount(); });
}
std::string ListControl::columnTitle(int column) const {
    return onUiThread([&] { return model_->table().columnTitle(column); });
}
int ListControl::columnWidth(int column) const {
    return onUiThread([&] { return model_->table().columnWidth(column); });
}
int ListControl::rowCount() const {
    return onUiThread([&] { return model_->table().rowCount(); });
}
std::string ListControl::cellText(int row, int column) const {
    return onUiThread([&] { return model_->table().cellText(row, column); });
}
std::vector<std::string> ListControl::columnTexts(int column) const {
    return onUiThread([&] { return model_->table().columnTexts(column); });
}
std::vector<ListRow> ListControl::snapshot() const {
    return onUiThread([&] { return model_->table().rows(); });
}

void ListControl::setCellText(int row, int column, std::string_view text) {
    model_->setCellText(row, column, text);
}
void ListControl::deleteRow(int row) {
    model_->deleteRow(row);
}
int ListControl::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return model_->appendRows(std::move(rows), numberColumn);
}
void ListControl::deleteRows(std::vector<int> rows) {
    model_->deleteRows(std::move(rows));
}
void ListControl::renumber(int column) {
    model_->renumber(column);
}

}  // namespace platform
