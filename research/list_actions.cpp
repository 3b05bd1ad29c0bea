#include "research/list_actions.h"

#include <functional>
#include <mutex>
#include <vector>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/pending_events.h"
#include "research/list_actions_logic.h"
#include "research/shared_state.h"

namespace research {
namespace {

constexpr int kNumberColumn = 0;

// True while a filter or de-duplication pass holds its lock (or waits for the list behind one).
bool passRunning() {
    std::unique_lock filter(filterLock(), std::try_to_lock);
    if (!filter.owns_lock()) return true;
    std::unique_lock dedupe(dedupeLock(), std::try_to_lock);
    return !dedupe.owns_lock();
}

// Runs `change` holding listLock, on a thread beside the UI thread: a query's append may hold the
// lock while it waits for the UI thread, which therefore must never wait for the lock itself. False,
// with the seller told, while a pass runs: its rows are chosen by index, and a change in between would
// make it delete the wrong ones.
bool changeList(const std::function<void()>& change) {
    bool refused = false;
    platform::runBesideUiThread([&] {
        std::unique_lock list(listLock(), std::try_to_lock);
        if (!list.owns_lock()) {
            if (passRunning()) {
                refused = true;
                return;
            }
            // An append's one step, or a pass that began just now: it is waited for.
            list.lock();
        }
        change();
    });
    if (refused) platform::showMessage(platform::gbk("正在筛选或去重，请稍后再试"));
    return !refused;
}

}  // namespace

void sortWordList(int column) {
    platform::ListControl* list = mainControls().resultList;
    if (list == nullptr || column < 0 || column >= list->columnCount()) return;
    const platform::SortIndicator shown = list->sortIndicator();
    const bool ascending = !(shown.column == column && shown.ascending);
    changeList([&] {
        // The keys are worked out here, beside the UI thread; the rows move in one step of it.
        const platform::ColumnTexts texts = list->columnTexts(column);
        list->reorderRows(sortedOrder(texts.texts(), sortKindOf(column), ascending), {column, ascending});
    });
}

void copySelectedRows() {
    const platform::ListControl* list = mainControls().resultList;
    if (list == nullptr) return;
    const std::vector<int> selected = list->selectedRows();
    if (selected.empty()) return;
    std::vector<platform::ListRow> rows = list->snapshot();
    std::vector<platform::ListRow> chosen;
    chosen.reserve(selected.size());
    for (int row : selected) chosen.push_back(std::move(rows[row]));
    platform::setClipboardText(copiedText(chosen));
}

void deleteSelectedRows() {
    platform::ListControl* list = mainControls().resultList;
    if (list == nullptr) return;
    const std::vector<int> selected = list->selectedRows();
    if (selected.empty() || !platform::askYesNo(deleteQuestion(static_cast<int>(selected.size())))) return;
    changeList([&] {
        // A pass that ended while the question was open has moved the rows and cleared the selection:
        // only the rows the seller was asked about go.
        if (list->selectedRows() == selected) list->deleteRows(selected, kNumberColumn);
    });
}

void clearWordList() {
    platform::ListControl* list = mainControls().resultList;
    if (list == nullptr) return;
    const int rows = list->rowCount();
    if (rows == 0 || !platform::askYesNo(clearQuestion(rows))) return;
    changeList([&] { list->clearRows(); });
}

platform::ListActions wordListActions() {
    platform::ListActions actions;
    actions.headerClicked = &sortWordList;
    actions.copyKey = &copySelectedRows;
    actions.deleteKey = &deleteSelectedRows;
    actions.menu = {{platform::gbk("复制所选行"), &copySelectedRows},
                    {platform::gbk("删除所选行"), &deleteSelectedRows},
                    {platform::gbk("清空列表"), &clearWordList}};
    return actions;
}

}  // namespace research
