#pragma once
// Chinese text in the order a Chinese reader expects (pinyin: 阿 before 波 before 车), as the system
// sorts it for the zh-CN locale.

#include <span>
#include <string_view>
#include <vector>

namespace platform {

// One rank per text (code page 936): rank[i] < rank[j] exactly when text i sorts before text j, equal
// ranks for texts that sort alike. Built from the system's sort keys, so 100,000 texts cost one key
// each rather than a comparison of two texts at every step. Empty input gives an empty result.
std::vector<int> collationRanks(std::span<const std::string_view> texts);

}  // namespace platform
