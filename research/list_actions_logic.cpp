#include "research/list_actions_logic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "platform/collation.h"
#include "platform/gbk_literal.h"

namespace research {
namespace {

constexpr int kKeywordColumn = 1;

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A stable sort of the indexes by `key`, ascending or descending; equal keys keep their order.
template <class Key>
void sortIndexes(std::vector<int>& order, const std::vector<Key>& key, bool ascending) {
    if (ascending) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[b] < key[a]; });
    }
}

}  // namespace

SortKind sortKindOf(int column) {
    return column == kKeywordColumn ? SortKind::Text : SortKind::Number;
}

std::optional<double> cellNumber(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.back() == '%') text = trimmed(text.substr(0, text.size() - 1));
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // from_chars would also take "inf", "nan" and exponents: a figure holds digits, a point and a minus
    // sign only.
    if (text.empty() || text.find_first_not_of("0123456789.-") != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<int> sortedOrder(std::span<const std::string_view> texts, SortKind kind, bool ascending) {
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    if (kind == SortKind::Text) {
        sortIndexes(order, platform::collationRanks(texts), ascending);
        return order;
    }
    // The numbers first, sorted; then the rest in their order.
    std::vector<double> values(texts.size());
    const auto rest = std::stable_partition(order.begin(), order.end(), [&](int row) {
        const std::optional<double> number = cellNumber(texts[row]);
        if (number) values[row] = *number;
        return number.has_value();
    });
    std::vector<int> numbers(order.begin(), rest);
    sortIndexes(numbers, values, ascending);
    std::copy(numbers.begin(), numbers.end(), order.begin());
    return order;
}

std::string copiedText(std::span<const platform::ListRow> rows) {
    std::string text;
    for (const platform::ListRow& row : rows) {
        for (size_t column = 0; column < row.size(); ++column) {
            if (column > 0) text += '\t';
            // In code page 936 these bytes are never the second byte of a character.
            for (char c : row[column]) text += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        }
        text += "\r\n";
    }
    return text;
}

std::string deleteQuestion(int rows) {
    return platform::gbk("确定删除所选的 ") + std::to_string(rows) + platform::gbk(" 行吗？");
}

std::string clearQuestion(int rows) {
    return platform::gbk("确定清空列表中的全部 ") + std::to_string(rows) + platform::gbk(" 行吗？");
}

}  // namespace research
