// The main window as the user finds it, and the wiring of its handlers, with real widgets on Qt's
// offscreen platform.

#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/program.h"
#include "app/window_layout.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/linux/list_model.h"
#include "platform/linux/program_icon.h"
#include "platform/ui_bridge.h"
#include "platform/linux/widgets.h"
#include "research/shared_state.h"
#include "tests/support/find_widget.h"
#include "tests/support/wait.h"

namespace {

using platform::gbk;

// Converts a UTF-8 literal to a QString, for comparing with texts read straight from Qt widgets,
// whereas gbk() gives the form that platform::controlText and the list return.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Each test starts with no shown messages recorded and a freshly built, shown main window, which
// is destroyed again when the fixture ends.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        platform::clearShownMessages();
        window_ = std::make_unique<app::MainWindow>();
        window_->window().show();
    }

    // Looks a widget up by object name and records a failure when it is missing, but still returns
    // nullptr, so a caller that needs the widget must assert on the result itself.
    template <class Widget>
    Widget* find(const char* name) {
        auto* widget = testing_support::findWidget<Widget>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::unique_ptr<app::MainWindow> window_;
};

TEST_F(MainWindowTest, OpensWithEveryControlInPlace) {
    QWidget* window = find<QWidget>("mainWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->size(), QSize(1019, 655));
    // Equal minimum and maximum sizes pin the window at 1019 by 655, so it cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowTitle().isEmpty());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(platform::programIcon().availableSizes().value(0), QSize(72, 72));

    // The caption is compared in GBK through controlText; an empty string requires the control to
    // show no text at all, while nullptr skips the check.
    struct Expected {
        const char* name;
        QRect geometry;
        const char* caption;  // nullptr: not checked
    };
    const Expected controls[] = {
        {"keywordBox", {13, 17, 280, 36}, ""},
        {"queryButton", {313, 14, 112, 40}, "开始查询"},
        {"exportButton", {442, 12, 112, 40}, "导出数据"},
        {"exportLabel", {560, 14, 208, 40}, ""},
        {"loginButton", {12, 70, 120, 32}, "登录直通车"},
        {"rangeLabel", {143, 80, 64, 16}, "获取时间段："},
        {"rangeCombo", {216, 79, 104, 20}, nullptr},
        {"delayCombo", {333, 79, 104, 20}, nullptr},
        {"progressBar", {444, 80, 540, 16}, nullptr},
        {"resultList", {8, 112, 760, 472}, nullptr},
        {"wordListGroup", {774, 106, 216, 478}, "删除词表及操作"},
        {"deleteWordsBox", {6, 24, 200, 390}, ""},
        {"filterButton", {7, 421, 96, 40}, "筛选"},
        {"dedupeButton", {111, 422, 96, 40}, "去重"},
        {"statusLabel", {8, 592, 776, 24}, ""},
    };
    for (const Expected& e : controls) {
        auto* widget = find<QWidget>(e.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), e.geometry) << e.name;
        if (e.caption != nullptr) {
            EXPECT_EQ(platform::controlText(widget), gbk(e.caption)) << e.name;
        }
    }
    // deleteWordsBox is a child of the group box, which is why its geometry in the table is
    // relative to the group, at (6, 24), rather than to the window.
    EXPECT_EQ(find<QWidget>("deleteWordsBox")->parentWidget(), find<QGroupBox>("wordListGroup"));

    auto* range = find<QComboBox>("rangeCombo");
    auto* delay = find<QComboBox>("delayCombo");
    ASSERT_EQ(range->count(), 3);
    EXPECT_EQ(range->itemText(0), text("昨天"));
    EXPECT_EQ(range->itemText(1), text("前天"));
    EXPECT_EQ(range->itemText(2), text("过去一周"));
    // The defaults are the first range, yesterday, and the second delay, three seconds.
    EXPECT_EQ(range->currentIndex(), 0);
    ASSERT_EQ(delay->count(), 3);
    EXPECT_EQ(delay->itemText(0), text("无延时"));
    EXPECT_EQ(delay->itemText(1), text("延时3秒"));
    EXPECT_EQ(delay->itemText(2), text("延时5秒"));
    EXPECT_EQ(delay->currentIndex(), 1);
    EXPECT_EQ(find<QProgressBar>("progressBar")->value(), 0);
}

// The realised window is its description, control by control: the one layout both platforms build.
TEST_F(MainWindowTest, RealisesEveryControlOfItsLayout) {
    const platform::WindowLayout& layout = app::mainWindowLayout();
    QWidget* window = find<QWidget>(layout.name.c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(layout.width, layout.height));
    EXPECT_EQ(platform::controlText(window), layout.caption);

    for (const platform::ControlLayout& c : layout.controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = window->findChild<QWidget*>(QString::fromStdString(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), QRect(c.x, c.y, c.width, c.height));
        // A control whose layout entry names no parent must sit directly on the window, so the
        // window's name is the expected parent.
        const QString parent = QString::fromStdString(c.parent.empty() ? layout.name : c.parent);
        EXPECT_EQ(widget->parentWidget()->objectName(), parent);
        // Each kind must be realised as its Qt class and carry that kind's settings; a Browser
        // entry fails the test, since the main window's layout may not contain one.
        switch (c.kind) {
            case platform::ControlKind::EditBox: {
                auto* box = qobject_cast<QPlainTextEdit*>(widget);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(platform::controlText(box), c.caption);
                EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                EXPECT_TRUE(box->tabChangesFocus());
                break;
            }
            case platform::ControlKind::Button:
                ASSERT_NE(qobject_cast<QPushButton*>(widget), nullptr);
                EXPECT_EQ(platform::controlText(widget), c.caption);
                break;
            case platform::ControlKind::Label: {
                auto* label = qobject_cast<QLabel*>(widget);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(platform::controlText(label), c.caption);
                EXPECT_TRUE(label->testAttribute(Qt::WA_TranslucentBackground));
                break;
            }
            case platform::ControlKind::DropDown: {
                auto* combo = qobject_cast<QComboBox*>(widget);
                ASSERT_NE(combo, nullptr);
                EXPECT_FALSE(combo->isEditable());
                ASSERT_EQ(combo->count(), static_cast<int>(c.items.size()));
                for (int i = 0; i < combo->count(); ++i) {
                    // Items are converted back from QString to the program's encoding before they
                    // are compared with the layout's strings.
                    EXPECT_EQ(platform::fromQString(combo->itemText(i)), c.items[i]) << i;
                }
                EXPECT_EQ(platform::comboIndex(combo), c.selected);
                break;
            }
            case platform::ControlKind::ProgressBar: {
                auto* bar = qobject_cast<QProgressBar*>(widget);
                ASSERT_NE(bar, nullptr);
                EXPECT_EQ(bar->minimum(), 0);
                EXPECT_EQ(bar->maximum(), 100);
                EXPECT_EQ(bar->value(), 0);
                EXPECT_FALSE(bar->isTextVisible());
                break;
            }
            case platform::ControlKind::List: {
                auto* view = qobject_cast<QTableView*>(widget);
                ASSERT_NE(view, nullptr);
                // The view must display the model of the list control that the window hands out
                // under the same name.
                platform::ListControl* list = window_->window().list(c.name);
                ASSERT_NE(list, nullptr);
                EXPECT_EQ(view->model(), &list->model());
                ASSERT_EQ(list->columnCount(), static_cast<int>(c.columns.size()));
                for (int i = 0; i < list->columnCount(); ++i) {
                    EXPECT_EQ(list->columnTitle(i), c.columns[i].title) << i;
                    EXPECT_EQ(view->columnWidth(i), c.columns[i].width) << i;
                }
                break;
            }
            case platform::ControlKind::GroupBox:
                ASSERT_NE(qobject_cast<QGroupBox*>(widget), nullptr);
                EXPECT_EQ(platform::controlText(widget), c.caption);
                break;
            case platform::ControlKind::Browser:
                ADD_FAILURE() << "the main window has no browser";
                break;
        }
        // For every control, the handle the window returns by name must be the one
        // platform::control derives from the widget itself.
        EXPECT_EQ(window_->window().control(c.name), platform::control(widget));
    }
    // An unknown name yields no control, and asking for a list by the name of an edit box yields
    // no list.
    EXPECT_EQ(window_->window().control("noSuchControl"), nullptr);
    EXPECT_EQ(window_->window().list("keywordBox"), nullptr);
}

TEST_F(MainWindowTest, ResultListHasTheEightColumnsAndNoRows) {
    auto* view = find<QTableView>("resultList");
    platform::ListControl* list = research::mainControls().resultList;
    ASSERT_NE(list, nullptr);
    // Title and width of each column, in order; titles are checked in GBK on the list and as UTF-8
    // in the model's header data.
    const std::pair<const char*, int> columns[] = {{"编号", 50},   {"关键词", 100},     {"展现指数", 100},
                                                   {"点击指数", 100}, {"点击率", 100},     {"点击转化率", 100},
                                                   {"市场均价", 100}, {"竞争度", 150}};
    ASSERT_EQ(list->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(list->columnTitle(c), gbk(columns[c].first));
        EXPECT_EQ(view->columnWidth(c), columns[c].second);
        EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), text(columns[c].first));
    }
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(view->showGrid());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Headers take clicks, yet the view itself never sorts.
    EXPECT_TRUE(view->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(view->isSortingEnabled());
}

TEST_F(MainWindowTest, QueryBeforeLoginIsRefusedAndLeavesTheListAlone) {
    // A row is put in before the click, so the test can show that the refused query leaves it
    // untouched; the queued Ok answers the message box that the refusal shows.
    research::mainControls().resultList->appendRows({{"1", gbk("男装")}});
    platform::queueMessageAnswer(platform::Answer::Ok);
    QTest::mouseClick(find<QPushButton>("queryButton"), Qt::LeftButton);
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("请您先登录直通车")});
    EXPECT_EQ(research::mainControls().resultList->rowCount(), 1);
    EXPECT_EQ(research::mainControls().resultList->cellText(0, 1), gbk("男装"));
}

// An export of an empty list leaves the bar at 0 of 0, drawn as the empty bar the window opened with,
// not as a moving "busy" bar.
TEST_F(MainWindowTest, AnEmptyExportLeavesAnEmptyBar) {
    auto* bar = find<QProgressBar>("progressBar");
    // A picture of the bar as the window opened with it; after the export it must match pixel for
    // pixel.
    const QImage empty = bar->grab().toImage();
    // An absent file name is queued as the answer to the save-file question.
    platform::queueSaveFileName(std::nullopt);
    QTest::mouseClick(find<QPushButton>("exportButton"), Qt::LeftButton);
    // With both minimum and maximum at 0, a QProgressBar would normally draw its moving busy
    // indicator; the image comparison below proves the bar still looks empty.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->grab().toImage(), empty);
}

TEST_F(MainWindowTest, WorkerControlCallsAreAnsweredWhileTheLoopRuns) {
    research::MainControls& c = research::mainControls();
    std::atomic<bool> done{false};
    std::string seen;
    // Control calls are made from a thread other than the UI thread; waitFor keeps the test
    // thread's loop running so those calls get answered, and the join comes only after done is
    // set.
    std::thread worker([&] {
        platform::setControlText(c.statusLabel, gbk("提示:共4/去除2"));
        seen = platform::controlText(c.statusLabel);
        // The rows are given with empty first cells and come out numbered, the second reading "2",
        // as checked below.
        c.resultList->appendRows({{"", "a"}, {"", "b"}}, 0);
        done = true;
    });
    ASSERT_TRUE(testing_support::waitFor([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(seen, gbk("提示:共4/去除2"));
    // The label shows the text as Qt text, while controlText read it back in GBK.
    EXPECT_EQ(find<QLabel>("statusLabel")->text(), text("提示:共4/去除2"));
    EXPECT_EQ(c.resultList->cellText(1, 0), "2");
    EXPECT_EQ(c.resultList->cellText(1, 1), "b");
}

TEST_F(MainWindowTest, EditBoxesHandOutLinesEndedByCrLf) {
    auto* box = find<QPlainTextEdit>("keywordBox");
    box->setFocus();
    QTest::keyClicks(box, "a");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "b");
    // The Return typed between the two letters comes back as a CR LF pair, giving "a\r\nb".
    EXPECT_EQ(platform::controlText(box), "a\r\nb");
}

// Closing the window in the middle of work ends the process with code 0 at once. The scenario runs in
// a child process (this test executable again), as it ends the process it runs in; the child runs the
// program's own window and exit (app::runMainWindow), with this executable's application. Its workers
// hold the program's locks, as a query and the passes do, while they call the UI thread again and again.
TEST(ProgramExit, EndsWithCodeZeroWhileWorkersAreBlockedInUiCalls) {
    // Only the child process, started below with this variable set, takes this branch; the parent
    // skips straight to launching it.
    if (qEnvironmentVariableIsSet("QUORVIK_EXIT_CHILD")) {
        app::runMainWindow([](app::MainWindow& window) {
            // Static, so that the detached threads can keep using the counter after this callback
            // has returned.
            static std::atomic<int> holding{0};
            for (std::recursive_mutex* lock : {&research::queryLock(), &research::filterLock(),
                                               &research::dedupeLock(), &research::listLock()}) {
                // Each of the four threads takes one lock for good and then calls into the UI
                // thread without end, so at the close every lock is held by a thread that is
                // blocked in, or re-entering, a UI call.
                std::thread([lock] {
                    std::lock_guard held(*lock);
                    ++holding;
                    for (;;) platform::controlText(research::mainControls().loginButton);
                }).detach();
            }
            // Waits until all four locks are held, then asks the UI thread to close the window;
            // the window lives as long as runMainWindow runs, so capturing it by reference holds.
            std::thread([&window] {
                while (holding < 4) std::this_thread::yield();
                platform::onUiThread([&window] { window.window().close(); });
            }).detach();
            QApplication::exec();
        });
    }
    // The parent runs this executable again, with the filter limited to this single test and the
    // variable set, and judges only how the child ends.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVIK_EXIT_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ProgramExit.EndsWithCodeZeroWhileWorkersAreBlockedInUiCalls"});
    // After 60 seconds the child counts as hung, for instance stuck on one of the held locks.
    ASSERT_TRUE(child.waitForFinished(60000)) << "the program did not end";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // The child's standard error is attached to the failure message, so its output can be read.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

}  // namespace
