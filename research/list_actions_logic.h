#pragma once
// The decisions behind the seller's own actions on the result list, apart from the controls: the
// order of a sort, the text of a copy, the questions asked. Pure and thread-safe; the actions in
// research/list_actions.h read the list, decide here and change the list in one step.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_control.h"

namespace research {

// How a column sorts: 关键词 (column 1) as Chinese text in pinyin order, every other column by its
// figure.
enum class SortKind { Number, Text };
SortKind sortKindOf(int column);

// The figure a cell shows: a decimal number with an optional sign, point and trailing "%" (a
// percentage sorts by its number), blanks around it allowed. nullopt for anything else, "" included.
// cellNumber("12.5%") == 12.5; cellNumber(" -3 ") == -3; cellNumber("0.1.2"), cellNumber("inf") == nullopt.
std::optional<double> cellNumber(std::string_view text);

// The order of a stable sort of `texts` (code page 936): entry i is the index of the text shown at
// row i. Numbers by value, cells that are no number after every number in both directions; text in
// the system's collation for Chinese. Equal keys keep their order, whatever the direction.
std::vector<int> sortedOrder(std::span<const std::string_view> texts, SortKind kind, bool ascending);

// The rows as a spreadsheet pastes them: cells joined by a tab, each row ended by CR LF. A tab or
// line break inside a cell becomes a blank, so that it cannot shift the cells after it.
std::string copiedText(std::span<const platform::ListRow> rows);

// "确定删除所选的 N 行吗？" and "确定清空列表中的全部 N 行吗？", code page 936.
std::string deleteQuestion(int rows);
std::string clearQuestion(int rows);

}  // namespace research
