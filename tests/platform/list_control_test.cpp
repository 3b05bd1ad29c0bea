// The list's bulk deletion with its renumbering, and its reads from workers: they run on the worker's
// own thread, so a worker copies the list while the UI thread is busy, and each read still sees the
// table between two changes.

#include "platform/list_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/pending_events.h"
#include "tests/support/wait.h"

namespace {

std::vector<platform::ListControl::Column> twoColumns() { return {{"no", 50}, {"word", 100}}; }

// Rows whose second cell tells their batch and place, so that a copy of a half-made change shows.
std::vector<platform::ListRow> batch(int number, int rows) {
    std::vector<platform::ListRow> out;
    for (int r = 0; r < rows; ++r) out.push_back({"", "batch" + std::to_string(number) + "-" + std::to_string(r)});
    return out;
}

TEST(ListControl, DeletingRowsRenumbersTheNumberColumnInTheSameStep) {
    platform::ListControl list(twoColumns());
    list.appendRows(batch(0, 5), 0);
    list.deleteRow(1);  // leaves the numbers 1 3 4 5
    list.deleteRows({}, 0);
    EXPECT_EQ(list.snapshot(), (std::vector<platform::ListRow>{
                                   {"1", "batch0-0"}, {"2", "batch0-2"}, {"3", "batch0-3"}, {"4", "batch0-4"}}));
    list.deleteRows({3, 0, 9}, 0);
    EXPECT_EQ(list.snapshot(), (std::vector<platform::ListRow>{{"1", "batch0-2"}, {"2", "batch0-3"}}));
    list.deleteRows({0});  // no number column: the numbers stay as they were
    EXPECT_EQ(list.snapshot(), (std::vector<platform::ListRow>{{"2", "batch0-3"}}));
}

TEST(ListControl, ReorderTakesOnlyAnOrderOfEveryRowAndAppendsTakeTheIndicatorAway) {
    platform::ListControl list(twoColumns());
    list.appendRows(batch(0, 3), 0);
    const std::vector<platform::ListRow> before = list.snapshot();
    // Worked out before a row came or went, with a row twice, or with one outside the list: ignored.
    for (const std::vector<int>& stale : std::vector<std::vector<int>>{{1, 0}, {2, 1, 0, 3}, {0, 0, 1}, {0, 1, 3}}) {
        list.reorderRows(stale, {1, true});
        EXPECT_EQ(list.snapshot(), before);
        EXPECT_EQ(list.sortIndicator(), platform::SortIndicator{});
    }
    list.reorderRows({2, 0, 1}, {1, false});
    EXPECT_EQ(list.snapshot(), (std::vector<platform::ListRow>{{"3", "batch0-2"}, {"1", "batch0-0"}, {"2", "batch0-1"}}));
    EXPECT_EQ(list.sortIndicator(), (platform::SortIndicator{1, false}));
    list.appendRows(batch(1, 1), 0);
    EXPECT_EQ(list.sortIndicator(), platform::SortIndicator{});
    EXPECT_EQ(list.cellText(3, 0), "4");

    list.reorderRows({0, 1, 2, 3}, {0, true});
    list.clearRows();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.sortIndicator(), platform::SortIndicator{});
    list.appendRows(batch(2, 1), 0);
    EXPECT_EQ(list.cellText(0, 0), "1");
}

TEST(ListControl, AWorkerReadsTheListWhileTheUiThreadIsBusy) {
    ASSERT_TRUE(platform::isUiThread());
    platform::ListControl list(twoColumns());
    list.appendRows(batch(0, 1000), 0);

    std::atomic<bool> done{false};
    platform::ColumnTexts words;
    std::vector<platform::ListRow> rows;
    std::thread worker([&] {
        words = list.columnTexts(1);
        rows = list.snapshot();
        done = true;
    });
    // This thread runs no events meanwhile, as during a long UI-thread step; the limit only turns a
    // hang into a failure.
    for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool readWithoutTheUiThread = done;
    EXPECT_TRUE(testing_support::waitFor([&] { return done.load(); }));
    worker.join();

    EXPECT_TRUE(readWithoutTheUiThread);
    ASSERT_EQ(words.size(), 1000u);
    EXPECT_EQ(words[999], "batch0-999");
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(rows[999], (platform::ListRow{"1000", "batch0-999"}));
}

TEST(ListControl, AWorkerCopiesOnlyWholeChangesWhileTheUiThreadChangesTheList) {
    ASSERT_TRUE(platform::isUiThread());
    platform::ListControl list(twoColumns());
    constexpr int kBatch = 500;
    constexpr int kBatches = 120;

    std::atomic<bool> stop{false};
    std::atomic<int> copies{0};
    std::vector<std::string> faults;
    std::thread reader([&] {
        while (!stop) {
            const std::vector<platform::ListRow> rows = list.snapshot();
            // Batches are appended whole and then every other one is deleted whole, renumbering after.
            if (rows.size() % kBatch != 0) faults.push_back("a copy of " + std::to_string(rows.size()) + " rows");
            for (size_t r = 0; r + kBatch <= rows.size(); r += kBatch) {
                const std::string prefix = rows[r].size() == 2 ? rows[r][1].substr(0, rows[r][1].find('-') + 1) : "";
                for (size_t i = 0; i < kBatch; ++i) {
                    if (rows[r + i].size() != 2 || rows[r + i][1] != prefix + std::to_string(i)) {
                        faults.push_back("a broken batch at row " + std::to_string(r));
                        break;
                    }
                }
            }
            ++copies;
        }
    });
    for (int b = 0; b < kBatches; ++b) {
        list.appendRows(batch(b, kBatch), 0);
        if (b % 2 == 1) {
            std::vector<int> previous;
            for (int r = 0; r < kBatch; ++r) previous.push_back(list.rowCount() - 2 * kBatch + r);
            list.deleteRows(previous);
            list.renumber(0);
        }
        platform::letPendingEventsRun();
    }
    // At least one copy after the last change.
    const int seen = copies;
    EXPECT_TRUE(testing_support::waitFor([&] { return copies > seen; }));
    stop = true;
    reader.join();

    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(list.rowCount(), kBatches / 2 * kBatch);
    EXPECT_EQ(list.cellText(0, 1), "batch1-0");
    EXPECT_EQ(list.cellText(list.rowCount() - 1, 0), std::to_string(kBatches / 2 * kBatch));
}

}  // namespace
