/*
 * Sums the column's text lengths, allocates one block of exactly that size, then copies each text
 * in and records a view of it.
 */
#include "platform/column_texts.h"

#include <algorithm>

namespace platform {

ColumnTexts::ColumnTexts(const std::vector<std::vector<std::string>>& rows, size_t column) {
    size_t chars = 0;
    for (const auto& row : rows) chars += row[column].size();
    // Not zero-filled, since every byte is copied over below.
    block_ = std::make_unique_for_overwrite<char[]>(chars);
    texts_.reserve(rows.size());
    char* at = block_.get();
    for (const auto& row : rows) {
        const std::string& text = row[column];
        std::copy(text.begin(), text.end(), at);
        texts_.emplace_back(at, text.size());
        at += text.size();
    }
}

}  // namespace platform
