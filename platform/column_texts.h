#pragma once
// One column of a list copied in one block: 100,000 rows' texts cost two allocations instead of one
// per row, which matters where the heap is slow. Each text is a view into the block, valid while the
// ColumnTexts lives; moving it keeps the views valid.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ColumnTexts {
public:
    using value_type = std::string_view;
    using const_iterator = std::vector<std::string_view>::const_iterator;

    ColumnTexts() = default;
    // The text at `column` of each row, in order; every row must have that column.
    ColumnTexts(const std::vector<std::vector<std::string>>& rows, size_t column);

    size_t size() const { return texts_.size(); }
    bool empty() const { return texts_.empty(); }
    std::string_view operator[](size_t row) const { return texts_[row]; }
    const_iterator begin() const { return texts_.begin(); }
    const_iterator end() const { return texts_.end(); }
    std::span<const std::string_view> texts() const { return texts_; }

private:
    std::unique_ptr<char[]> block_;
    std::vector<std::string_view> texts_;
};

}  // namespace platform
