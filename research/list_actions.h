#pragma once
// The seller's own actions on resultList: sort by a column, copy, delete the selected rows, empty the
// list. Each starts on the UI thread. A change holds listLock() for its one step, taken beside the UI
// thread, which goes on serving the workers meanwhile, so it never splits a query's append; while a
// filter or de-duplication pass runs it is refused with "正在筛选或去重，请稍后再试".

#include "platform/list_control.h"

namespace research {

// Sorts the whole list by `column`: ascending, or descending when the header already shows that
// column ascending (research/list_actions_logic.h gives the order).
void sortWordList(int column);
// Puts the selected rows on the clipboard as tab-separated lines; nothing without a selection.
void copySelectedRows();
// Asks "确定删除所选的 N 行吗？"; on 是 removes the rows, still selected as asked, and renumbers.
void deleteSelectedRows();
// Asks "确定清空列表中的全部 N 行吗？"; on 是 empties the list. Nothing for an empty list.
void clearWordList();

// The list's header clicks, keys and right-click menu ("复制所选行", "删除所选行", "清空列表") bound
// to the actions above.
platform::ListActions wordListActions();

}  // namespace research
