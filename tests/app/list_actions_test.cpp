// The seller's own actions on the result list, with real widgets on Qt's offscreen platform: header
// clicks sort each column kind both ways, the selection is copied, deleted after a question and the
// list emptied after another, and the actions keep to the list lock beside a query and the passes.

#include "research/list_actions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/linux/widgets.h"
#include "research/shared_state.h"
#include "tests/support/find_widget.h"
#include "tests/support/wait.h"

namespace {

using platform::gbk;

// Four rows whose every number column has a tie, a cell that is no number or both.
std::vector<platform::ListRow> fourRows() {
    return {
        {"", gbk("车"), "300", "5", "1.50%", "0.20%", "1.20", "80"},
        {"", gbk("阿"), "", "7", "12.00%", "-", "0.90", "80"},
        {"", gbk("男装"), "300", "x", "0.75%", "1.00%", "2.00", "15"},
        {"", gbk("波"), "45", "7", "1.50%", "0.10%", "", "200"},
    };
}

class ListActionsTest : public testing::Test {
  protected:
    void SetUp() override {
        platform::clearShownMessages();
        window_ = std::make_unique<app::MainWindow>();
        window_->window().show();
        window_->windowCreated();
        list_ = research::mainControls().resultList;
        view_ = testing_support::findWidget<QTableView>("resultList");
        ASSERT_NE(view_, nullptr);
        list_->appendRows(fourRows(), 0);
    }

    void clickHeader(int column) {
        QHeaderView* header = view_->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, modifiers,
                          view_->visualRect(view_->model()->index(row, 1)).center());
    }

    // The numbers of the rows as shown: each row's number is its place in the query's order.
    std::vector<std::string> numbers() const {
        std::vector<std::string> out;
        for (const std::string_view n : list_->columnTexts(0)) out.emplace_back(n);
        return out;
    }

    // Opens the list's right-click menu over row 0 and chooses the item of that caption; the captions
    // the menu showed go to `captions`.
    void chooseFromMenu(const char* caption, QStringList* captions = nullptr) {
        bool chosen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || chosen) return;
            chosen = true;
            for (QAction* action : menu->actions()) {
                if (captions != nullptr) captions->push_back(action->text());
                if (action->text() == QString::fromUtf8(caption)) menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll.start(10);
        const QPoint at = view_->visualRect(view_->model()->index(0, 1)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view_->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view_->viewport(), &event);
        EXPECT_TRUE(chosen);
    }

    std::unique_ptr<app::MainWindow> window_;
    platform::ListControl* list_ = nullptr;
    QTableView* view_ = nullptr;
};

TEST_F(ListActionsTest, HeaderClicksSortEachColumnKindBothWaysWithTheIndicator) {
    struct Step {
        int column;
        std::vector<std::string> numbers;  // the rows' numbers, top to bottom, after the click
        Qt::SortOrder order;
    };
    const Step steps[] = {
        // 展现指数: the tie 300/300 keeps its order both ways, the empty cell stays last.
        {2, {"4", "1", "3", "2"}, Qt::AscendingOrder},
        {2, {"1", "3", "4", "2"}, Qt::DescendingOrder},
        // 点击率, a percentage, by its number (12.00% is more than 1.50%).
        {4, {"3", "1", "4", "2"}, Qt::AscendingOrder},
        {4, {"2", "1", "4", "3"}, Qt::DescendingOrder},
        {4, {"3", "1", "4", "2"}, Qt::AscendingOrder},
        // 点击指数: "x" after the numbers in both directions, the tie 7/7 in the order shown before.
        {3, {"1", "4", "2", "3"}, Qt::AscendingOrder},
        {3, {"4", "2", "1", "3"}, Qt::DescendingOrder},
        // 关键词 in pinyin: 阿 波 车 男装.
        {1, {"2", "4", "1", "3"}, Qt::AscendingOrder},
        {1, {"3", "1", "4", "2"}, Qt::DescendingOrder},
        // 编号 brings the query's order back.
        {0, {"1", "2", "3", "4"}, Qt::AscendingOrder},
    };
    const QHeaderView* header = view_->horizontalHeader();
    for (const Step& step : steps) {
        clickHeader(step.column);
        EXPECT_EQ(numbers(), step.numbers) << "column " << step.column;
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), step.column);
        EXPECT_EQ(header->sortIndicatorOrder(), step.order) << "column " << step.column;
    }
    // Every row stays whole: the keyword travels with its number.
    EXPECT_EQ(list_->snapshot(), [] {
        auto rows = fourRows();
        for (size_t i = 0; i < rows.size(); ++i) rows[i][0] = std::to_string(i + 1);
        return rows;
    }());
    EXPECT_TRUE(platform::shownMessages().empty());
}

TEST_F(ListActionsTest, NewRowsComeBelowUnsortedAndTakeTheIndicatorAway) {
    clickHeader(2);
    clickHeader(2);
    list_->appendRows({{"", "new", "9999"}}, 0);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "3", "4", "2", "5"}));
    EXPECT_FALSE(view_->horizontalHeader()->isSortIndicatorShown());
    // A click after that is a first click again: ascending.
    clickHeader(2);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"4", "1", "3", "5", "2"}));
    EXPECT_EQ(view_->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(ListActionsTest, CtrlCAndTheMenuCopyTheSelectedRowsAsTabSeparatedLines) {
    platform::setClipboardText("before");
    clickRow(3);
    clickRow(0, Qt::ControlModifier);
    QTest::keyClick(view_, Qt::Key_C, Qt::ControlModifier);
    const std::string expected = "1\t" + gbk("车") + "\t300\t5\t1.50%\t0.20%\t1.20\t80\r\n" + "4\t" + gbk("波") +
                                 "\t45\t7\t1.50%\t0.10%\t\t200\r\n";
    EXPECT_EQ(platform::clipboardText(), expected);

    // Shift+click extends from row 0 to row 2; the menu copies the three.
    platform::setClipboardText("before");
    clickRow(0);
    clickRow(2, Qt::ShiftModifier);
    QStringList captions;
    chooseFromMenu("复制所选行", &captions);
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("复制所选行"), QString::fromUtf8("删除所选行"),
                                     QString::fromUtf8("清空列表")}));
    const std::string three = platform::clipboardText();
    EXPECT_EQ(three.substr(0, 2), "1\t");
    EXPECT_EQ(std::count(three.begin(), three.end(), '\n'), 3);

    // Ctrl+A selects every row.
    QTest::keyClick(view_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view_, Qt::Key_C, Qt::ControlModifier);
    const std::string all = platform::clipboardText();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
    EXPECT_NE(all.find("2\t" + gbk("阿") + "\t\t7\t12.00%\t-\t0.90\t80\r\n"), std::string::npos);
}

TEST_F(ListActionsTest, DeleteAsksAndOnYesRemovesTheRowsAndRenumbers) {
    clickHeader(1);  // 阿 波 车 男装: rows 2 4 1 3
    clickRow(1);
    clickRow(3, Qt::ControlModifier);  // 波 and 男装
    const std::vector<platform::ListRow> before = list_->snapshot();

    platform::queueMessageAnswer(platform::Answer::No);
    QTest::keyClick(view_, Qt::Key_Delete);
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("确定删除所选的 2 行吗？")});
    EXPECT_EQ(list_->snapshot(), before);

    platform::clearShownMessages();
    platform::queueMessageAnswer(platform::Answer::Yes);
    QTest::keyClick(view_, Qt::Key_Delete);
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("确定删除所选的 2 行吗？")});
    ASSERT_EQ(list_->rowCount(), 2);
    EXPECT_EQ(list_->snapshot()[0], (platform::ListRow{"1", gbk("阿"), "", "7", "12.00%", "-", "0.90", "80"}));
    EXPECT_EQ(list_->snapshot()[1], (platform::ListRow{"2", gbk("车"), "300", "5", "1.50%", "0.20%", "1.20", "80"}));

    // The menu's item asks the same.
    clickRow(0);
    platform::clearShownMessages();
    platform::queueMessageAnswer(platform::Answer::Yes);
    chooseFromMenu("删除所选行");
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("确定删除所选的 1 行吗？")});
    EXPECT_EQ(list_->snapshot(),
              (std::vector<platform::ListRow>{{"1", gbk("车"), "300", "5", "1.50%", "0.20%", "1.20", "80"}}));
}

TEST_F(ListActionsTest, ClearAsksWithTheRowCountAndOnYesEmptiesTheList) {
    clickHeader(2);
    platform::queueMessageAnswer(platform::Answer::No);
    chooseFromMenu("清空列表");
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("确定清空列表中的全部 4 行吗？")});
    EXPECT_EQ(list_->rowCount(), 4);

    platform::queueMessageAnswer(platform::Answer::Yes);
    chooseFromMenu("清空列表");
    EXPECT_EQ(list_->rowCount(), 0);
    EXPECT_FALSE(view_->horizontalHeader()->isSortIndicatorShown());
    // The next query's rows are numbered from 1.
    list_->appendRows({{"", "a"}}, 0);
    EXPECT_EQ(list_->cellText(0, 0), "1");
}

// A filter pass holds its lock and the list's for its whole run (research/word_list.h): here a thread
// holds both as one would.
TEST_F(ListActionsTest, WhileAPassRunsSortDeleteAndClearAreRefused) {
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread pass([&] {
        std::lock_guard run(research::filterLock());
        std::lock_guard rows(research::listLock());
        held = true;
        while (!release) std::this_thread::yield();
    });
    ASSERT_TRUE(testing_support::waitFor([&] { return held.load(); }));
    const std::vector<platform::ListRow> before = list_->snapshot();
    const std::string refusal = gbk("正在筛选或去重，请稍后再试");

    platform::queueMessageAnswer(platform::Answer::Ok);
    clickHeader(2);
    clickRow(0);
    platform::queueMessageAnswer(platform::Answer::Yes);
    platform::queueMessageAnswer(platform::Answer::Ok);
    QTest::keyClick(view_, Qt::Key_Delete);
    platform::queueMessageAnswer(platform::Answer::Yes);
    platform::queueMessageAnswer(platform::Answer::Ok);
    chooseFromMenu("清空列表");
    release = true;
    pass.join();

    EXPECT_EQ(list_->snapshot(), before);
    EXPECT_FALSE(view_->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(platform::shownMessages(),
              (std::vector<std::string>{refusal, gbk("确定删除所选的 1 行吗？"), refusal,
                                        gbk("确定清空列表中的全部 4 行吗？"), refusal}));
}

// A query's worker holds the list lock while the UI thread appends its rows: a sort clicked then
// waits for that one step (the UI thread serving it meanwhile) and sorts the new rows too.
TEST_F(ListActionsTest, ASortWaitsForAQueryAppendAndSortsItsRows) {
    std::atomic<bool> locked{false};
    std::atomic<bool> appended{false};
    std::thread query([&] {
        std::lock_guard rows(research::listLock());
        locked = true;
        list_->appendRows({{"", "new", "1"}}, 0);
        appended = true;
    });
    ASSERT_TRUE(testing_support::waitFor([&] { return locked.load(); }));
    clickHeader(2);
    query.join();
    EXPECT_TRUE(appended);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"5", "4", "1", "3", "2"}));
    EXPECT_TRUE(view_->horizontalHeader()->isSortIndicatorShown());
    EXPECT_TRUE(platform::shownMessages().empty());
}

}  // namespace
