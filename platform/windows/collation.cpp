#include "platform/collation.h"

#include <windows.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/windows/native_controls.h"

namespace platform {
namespace {

// The system's sort key of `text` for zh-CN: comparing two keys byte by byte gives the order
// CompareStringEx would. Empty when the system makes none.
std::string sortKey(std::string_view text) {
    const std::wstring wide = toWide(text);
    if (wide.empty()) return {};
    const int size = LCMapStringEx(L"zh-CN", LCMAP_SORTKEY, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr, 0);
    if (size <= 0) return {};
    std::string key(static_cast<size_t>(size), '\0');
    LCMapStringEx(L"zh-CN", LCMAP_SORTKEY, wide.data(), static_cast<int>(wide.size()),
                  reinterpret_cast<LPWSTR>(key.data()), size, nullptr, nullptr, 0);
    // The key ends with a NUL byte, which adds nothing to the order.
    if (!key.empty() && key.back() == '\0') key.pop_back();
    return key;
}

}  // namespace

std::vector<int> collationRanks(std::span<const std::string_view> texts) {
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (std::string_view text : texts) keys.push_back(sortKey(text));

    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    // Unsigned bytes, as the keys are meant to be compared.
    const auto before = [&](int a, int b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                                            [](char x, char y) {
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    };
    std::sort(order.begin(), order.end(), before);
    std::vector<int> ranks(texts.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && before(order[i - 1], order[i])) ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

}  // namespace platform
