#include "platform/windows/list_model.h"

#include <algorithm>

#include "platform/ui_bridge.h"
#include "platform/windows/native_controls.h"

namespace platform {

ListModel::ListModel(std::vector<ListControl::Column> columns) : table_(std::move(columns)) {}

void ListModel::setCellText(int row, int column, std::string_view text) {
    onUiThread([&] {
        const bool changed = table_.change([&](ListTable& t) { return t.setCellText(row, column, text); });
        if (changed && view_ != nullptr) ListView_RedrawItems(view_, row, row);
    });
}

void ListModel::deleteRow(int row) {
    onUiThread([&] {
        if (!table_.viewed().hasRow(row)) return;
        const int selected = selectedRow();
        showRemoval(table_.change([&](ListTable& t) { return t.removeRow(row, selected); }));
    });
}

int ListModel::appendRows(std::vector<ListRow> rows, int numberColumn) {
    return onUiThread([&] {
        const int first = table_.viewed().fitRows(rows, numberColumn);
        if (rows.empty()) return first;
        table_.change([&](ListTable& t) { t.append(std::move(rows)); });
        // New rows come unsorted, below the sorted ones.
        if (indicator_.column >= 0) {
            indicator_ = {};
            showSortIndicator();
        }
        // The view repaints only the new rows that come into sight, and keeps its scroll position.
        if (view_ != nullptr) {
            pauseRedraw();
            ListView_SetItemCountEx(view_, table_.viewed().rowCount(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        }
        return first;
    });
}

void ListModel::deleteRows(std::vector<int> rows, int numberColumn) {
    // The removed rows are freed here, on the caller's thread.
    const std::vector<ListRow> removed = onUiThread([&] {
        std::vector<ListRow> gone;
        const std::vector<char> marked = table_.viewed().markRows(rows);
        if (!marked.empty()) {
            const int selected = selectedRow();
            if (view_ != nullptr) pauseRedraw();
            showRemoval(table_.change([&](ListTable& t) { return t.removeMarked(marked, gone, selected); }));
        }
        renumberHere(numberColumn);
        return gone;
    });
}

void ListModel::renumber(int column) {
    onUiThread([&] { renumberHere(column); });
}

void ListModel::reorderRows(std::vector<int> order, SortIndicator indicator) {
    onUiThread([&] {
        if (order.size() != static_cast<size_t>(table_.viewed().rowCount())) return;
        if (!table_.change([&](ListTable& t) { return t.reorder(order); })) return;
        indicator_ = indicator;
        showSortIndicator();
        showNewRows();
    });
}

void ListModel::clearRows() {
    // The rows are freed here, on the caller's thread.
    const std::vector<ListRow> removed = onUiThread([&] {
        std::vector<ListRow> gone = table_.change([&](ListTable& t) { return t.takeAll(); });
        indicator_ = {};
        showSortIndicator();
        showNewRows();
        return gone;
    });
}

SortIndicator ListModel::sortIndicator() const {
    return onUiThread([&] { return indicator_; });
}

std::vector<int> ListModel::selectedRows() const {
    return onUiThread([&] {
        std::vector<int> rows;
        if (view_ == nullptr) return rows;
        for (int row = ListView_GetNextItem(view_, -1, LVNI_SELECTED); row >= 0;
             row = ListView_GetNextItem(view_, row, LVNI_SELECTED)) {
            rows.push_back(row);
        }
        return rows;
    });
}

void ListModel::setActions(ListActions actions) {
    onUiThread([&] { actions_ = std::move(actions); });
}

void ListModel::showSortIndicator() {
    if (view_ == nullptr) return;
    const HWND header = ListView_GetHeader(view_);
    const int columns = Header_GetItemCount(header);
    for (int column = 0; column < columns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!Header_GetItem(header, column, &item)) continue;
        const int format = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
        item.fmt = column != indicator_.column ? format : format | (indicator_.ascending ? HDF_SORTUP : HDF_SORTDOWN);
        Header_SetItem(header, column, &item);
    }
}

void ListModel::showNewRows() {
    if (view_ == nullptr) return;
    if (selectedRow() >= 0) ListView_SetItemState(view_, -1, 0, LVIS_SELECTED);
    ListView_SetItemCountEx(view_, table_.viewed().rowCount(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    InvalidateRect(view_, nullptr, FALSE);
}

void ListModel::renumberHere(int column) {
    // Only the rows in sight are painted again; the others are asked for when they come into sight.
    const bool changed = table_.change([&](ListTable& t) { return t.renumber(column); });
    if (changed && view_ != nullptr) InvalidateRect(view_, nullptr, FALSE);
}

void ListModel::attach(HWND view) {
    if (view_ != nullptr && redrawPaused_) {
        KillTimer(view_, reinterpret_cast<UINT_PTR>(this));
        resumeRedraw();
    }
    view_ = view;
    if (view_ != nullptr) {
        ListView_SetItemCountEx(view_, table_.viewed().rowCount(), LVSICF_NOSCROLL);
        showSortIndicator();
    }
}

void ListModel::fillCell(NMLVDISPINFOW& request) const {
    LVITEMW& item = request.item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
    std::wstring text;
    if (const std::string* cell = table_.viewed().cell(item.iItem, item.iSubItem)) text = toWide(*cell);
    // The view's buffer holds what one cell can show; a longer text is cut at its end.
    const size_t shown = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
    std::copy_n(text.data(), shown, item.pszText);
    item.pszText[shown] = L'\0';
}

void ListModel::pauseRedraw() {
    if (redrawPaused_) return;
    // The timer is the view's, so it goes with the view; its id is this model.
    if (SetTimer(view_, reinterpret_cast<UINT_PTR>(this), kRedrawPauseMs, &ListModel::onRedrawTimer) == 0)
        return;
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
    ListView_SetItemCountEx(view_, table_.viewed().rowCount(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    if (selected >= 0) ListView_SetItemState(view_, selected, LVIS_SELECTED, LVIS_SELECTED);
    // Every row after the first removed one moved up: the rows in sight are painted again.
    InvalidateRect(view_, nullptr, FALSE);
}

}  // namespace platform
