#include "research/word_list.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "research/shared_state.h"
#include "research/word_list_logic.h"

namespace research {
namespace {

constexpr int kNumberColumn = 0;
constexpr int kKeywordColumn = 1;

// A long pass shows its count this often, so the label never lags by more than a glance.
constexpr auto kStatusInterval = std::chrono::milliseconds(50);

}  // namespace

void dedupeWordList() {
    std::lock_guard pass(dedupeLock());
    seenKeywords().clear();
    std::lock_guard rows(listLock());
    MainControls& c = mainControls();

    // One read of the keywords, the decisions in memory, one deletion: the same rows go as when
    // each row is read, searched and deleted in turn, since nothing else changes the list meanwhile.
    const platform::ColumnTexts keywords = c.resultList->columnTexts(kKeywordColumn);
    if (!keywords.empty()) {
        auto shown = std::chrono::steady_clock::now();
        DedupeDecision decision = decideDedupe(keywords.texts(), [&](int rowsLeft, int removed) {
            const auto now = std::chrono::steady_clock::now();
            if (now - shown < kStatusInterval) return;
            shown = now;
            platform::setControlText(c.statusLabel, dedupeStatusText(rowsLeft, removed));
        });
        const int removed = static_cast<int>(decision.removedRows.size());
        // The deletion and the renumbering are one step of the UI thread, so the window paints once.
        c.resultList->deleteRows(std::move(decision.removedRows), kNumberColumn);
        seenKeywords() = std::move(decision.seenKeywords);
        platform::setControlText(c.statusLabel,
                                 dedupeStatusText(static_cast<int>(keywords.size()) - removed, removed));
    }
}

void filterWordList() {
    std::lock_guard run(filterLock());
    std::lock_guard rows(listLock());
    MainControls& c = mainControls();
    const platform::ColumnTexts keywords = c.resultList->columnTexts(kKeywordColumn);

    // An edit of the delete words applies to the rows not yet examined. Rather than reading the box
    // for every row, the pass watches it and reads it again only after it has changed.
    std::vector<int> removed;
    {
        const platform::EditWatch edits(c.deleteWordsBox);
        unsigned editsSeen = edits.edits();
        std::vector<std::string> words = deleteWordsOf(platform::controlText(c.deleteWordsBox));
        for (int row = 0; row < static_cast<int>(keywords.size()); ++row) {
            if (edits.edits() != editsSeen) {
                editsSeen = edits.edits();
                words = deleteWordsOf(platform::controlText(c.deleteWordsBox));
            }
            if (holdsDeleteWord(keywords[row], words)) removed.push_back(row);
        }
    }

    const int removedCount = static_cast<int>(removed.size());
    c.resultList->deleteRows(std::move(removed), kNumberColumn);
    platform::setControlText(c.statusLabel,
                             filterStatusText(static_cast<int>(keywords.size()) - removedCount, removedCount));
}

void renumberRows() {
    std::lock_guard rows(listLock());
    mainControls().resultList->renumber(kNumberColumn);
}

}  // namespace research
