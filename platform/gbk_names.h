#pragma once
// The names under which web pages declare GB2312 or GBK. Both code-page backends read every one of
// them with the one table of code page 936, as Windows reads them: the strict 1980 GB2312 set would
// lose every GBK character, and web pages use the names interchangeably.

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace platform {

// ASCII case is ignored: meansCodePage936("X-GBK") and meansCodePage936("csGB2312") are true,
// meansCodePage936("gb18030") is false.
inline bool meansCodePage936(std::string_view name) {
    static constexpr std::string_view names[] = {"gb2312",      "gbk",     "cp936",           "x-gbk",
                                                 "windows-936", "ms936",   "csgb2312",        "gb_2312-80",
                                                 "gb_2312",     "chinese", "csiso58gb231280", "iso-ir-58"};
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::find(std::begin(names), std::end(names), lower) != std::end(names);
}

}  // namespace platform
