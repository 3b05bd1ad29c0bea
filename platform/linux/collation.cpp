#include "platform/collation.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "platform/codepage.h"

namespace platform {

std::vector<int> collationRanks(std::span<const std::string_view> texts) {
    // ICU's collation for zh_CN, whatever the process's own locale.
    const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    // One conversion for all texts: each is followed by a NUL, which a lead byte before it never
    // takes, so every text converts as it would alone. A text's own NULs are counted, so that the
    // NUL after it is found.
    std::string block;
    std::vector<size_t> nuls;
    nuls.reserve(texts.size());
    for (std::string_view text : texts) {
        block.append(text);
        block.push_back('\0');
        nuls.push_back(static_cast<size_t>(std::count(text.begin(), text.end(), '\0')));
    }
    const std::u16string wide = toUtf16(block, 936);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    size_t start = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        size_t end = wide.find(u'\0', start);
        for (size_t n = 0; n < nuls[i] && end != std::u16string::npos; ++n) end = wide.find(u'\0', end + 1);
        if (end == std::u16string::npos) end = wide.size();
        keys.push_back(collator.sortKey(QString::fromUtf16(wide.data() + start, static_cast<qsizetype>(end - start))));
        start = std::min(end + 1, wide.size());
    }

    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<int> ranks(texts.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) < 0) ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

}  // namespace platform
