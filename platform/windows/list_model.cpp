#include "platform/windows/list_model.h"

#include <algorithm>

#include "platform/ui_bridge.h"
#include "platform/windows/native_controls.h"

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
        if (view_ != nullptr) ListView_RedrawItems(view_, row, row);
    });
}

void ListModel::deleteRow(int row) {
    onUiThread([&] {
        if (row < 0 || row >= static_cast<int>(rows_.size())) return;
        const int selected = selectedRow();
        rows_.erase(rows_.begin() + row);
        showRemoval(selected < row ? selected : selected == row ? -1 : selected - 1);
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
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        // The view repaints only the new rows that come into sight, and keeps its scroll position.
        if (view_ != nullptr) {
            pauseRedraw();
            ListView_SetItemCountEx(view_, static_cast<int>(rows_.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        }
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
        const int selected = selectedRow();
        int selectedAfter = -1;
        size_t kept = 0;
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (doomed[i]) continue;
            if (static_cast<int>(i) == selected) selectedAfter = static_cast<int>(kept);
            if (kept != i) rows_[kept] = std::move(rows_[i]);
            ++kept;
        }
        rows_.resize(kept);
        showRemoval(selectedAfter);
    });
}

void ListModel::renumber(int column) {
    onUiThread([&] {
        if (column < 0 || column >= static_cast<int>(columns_.size()) || rows_.empty()) return;
        for (size_t i = 0; i < rows_.size(); ++i) rows_[i][column] = std::to_string(i + 1);
        // Only the rows in sight are painted again; the others are asked for when they come into sight.
        if (view_ != nullptr) InvalidateRect(view_, nullptr, FALSE);
    });
}

std::vector<ListRow> ListModel::snapshot() const {
    return onUiThread([&] { return rows_; });
}

void ListModel::attach(HWND view) {
    if (view_ != nullptr && redrawPaused_) {
        KillTimer(view_, reinterpret_cast<UINT_PTR>(this));
        resumeRedraw();
    }
    view_ = view;
    if (view_ != nullptr) ListView_SetItemCountEx(view_, static_cast<int>(rows_.size()), LVSICF_NOSCROLL);
}

void ListModel::fillCell(NMLVDISPINFOW& request) const {
    LVITEMW& item = request.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    std::wstring text;
    if (item.iItem >= 0 && item.iItem < static_cast<int>(rows_.size()) && item.iSubItem >= 0 &&
        item.iSubItem < static_cast<int>(columns_.size())) {
        text = toWide(rows_[item.iItem][item.iSubItem]);
    }
    // The view's buffer holds what one cell can show; a longer text is cut at its end.
    const size_t shown = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
    std::copy_n(text.data(), shown, item.pszText);
    item.pszText[shown] = L'\0';
}

void ListModel::pauseRedraw() {
    if (redrawPaused_) return;
    // The timer is the view's, so it goes with the view; its id is this model.
    if (SetTimer(view_, reinterpret_cast<UINT_PTR>(this), kRedrawPauseMs, &ListModel::onRedrawTimer) == 0) return;
    SendMessageW(view_, WM_SETREDRAW, FALSE, 0);
    redrawPaused_ = true;
}

void ListModel::resumeRedraw() {
    redrawPaused_ = false;
    // The view brings its scroll bar up to date and paints all it shows.
    SendMessageW(view_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(view_, nullptr, TRUE);
}

void CALLBACK ListModel::onRedrawTimer(HWND view, UINT, UINT_PTR model, DWORD) {
    KillTimer(view, model);
    reinterpret_cast<ListModel*>(model)->resumeRedraw();
}

int ListModel::selectedRow() const {
    return view_ != nullptr ? ListView_GetNextItem(view_, -1, LVNI_SELECTED) : -1;
}

void ListModel::showRemoval(int selected) {
    if (view_ == nullptr) return;
    // Clearing the selection of every item visits every row; with none selected there is nothing to clear.
    if (selectedRow() >= 0) ListView_SetItemState(view_, -1, 0, LVIS_SELECTED);
    ListView_SetItemCountEx(view_, static_cast<int>(rows_.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    if (selected >= 0) ListView_SetItemState(view_, selected, LVIS_SELECTED, LVIS_SELECTED);
    // Every row after the first removed one moved up: the rows in sight are painted again.
    InvalidateRect(view_, nullptr, FALSE);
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
