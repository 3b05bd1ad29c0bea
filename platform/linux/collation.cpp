#include "platform/collation.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "platform/linux/widgets.h"

namespace platform {

std::vector<int> collationRanks(std::span<const std::string_view> texts) {
    // ICU's collation for zh_CN, whatever the process's own locale.
    const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (std::string_view text : texts) keys.push_back(collator.sortKey(toQString(text)));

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
