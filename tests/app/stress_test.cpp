// A query over thousands of rows while filters, de-duplication passes and exports are clicked again
// and again, new passes while earlier ones still run. Whatever the interleaving: every export is whole
// and holds only records the simulator served, in the order served; after one last filter and one
// last de-duplication the list is exactly the one those two passes make of everything served, numbered
// 1 to n. Closing the window in the middle of it all, while the query runs and a de-duplication pass
// works, ends the program with code 0.

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/main_window.h"
#include "app/program.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/linux/list_model.h"
#include "platform/shell_open.h"
#include "platform/linux/widgets.h"
#include "research/keyword_query.h"
#include "research/list_actions.h"
#include "research/word_list.h"
#include "research/query_run.h"
#include "research/shared_state.h"
#include "sim/report.h"
#include "tests/support/find_widget.h"
#include "tests/support/sim_process.h"
#include "tests/support/sim_session.h"
#include "tests/support/test_hosts.h"
#include "tests/support/reference_passes.h"
#include "tests/support/wait.h"
#include "web/text.h"

namespace {

using platform::gbk;
using platform::ListRow;

constexpr int kRecords = 200;
// No keyword occurs in the bid words of another, so that the rows of the delete word's keyword are
// the only rows that hold it. Two are asked again at the end, as a seller's pasted list may: the
// de-duplication removes all their second rows.
const char* const kKeywords[] = {"男装", "连衣裙", "女鞋", "T恤", "牛仔裤", "羽绒服", "运动鞋", "睡衣", "手机壳",
                                 "短裙", "凉鞋", "背包", "帽子", "围巾", "手套", "袜子", "男装", "女鞋"};
const char* const kDeleteWord = "牛仔裤";
// The answers come slowly enough that the passes clicked meanwhile meet the query still running.
const std::vector<std::string> kSimArgs = {"--records", std::to_string(kRecords), "--latency-ms", "20"};
// For the close in the middle: slower answers, so the query is sure to run while a pass is seen at
// work, and the close does not wait for its end.
const std::vector<std::string> kCloseSimArgs = {"--records", std::to_string(kRecords), "--latency-ms", "200"};
// Passes clicked and not yet ended, at most: enough to pile up behind the locks, few enough threads.
constexpr int kMaxPassesPending = 4;
// Filter clicks of the storm, at least; it also lasts until the query has ended.
constexpr int kMinStormFilters = 12;

struct Served {
    std::string wordUtf8;
    ListRow cells;  // the row as the list shows it, without its number
};

std::string hundredths(const std::string& figure) {
    char text[32];
    std::snprintf(text, sizeof text, "%.13g", std::stoll(figure) / 100.0);
    return text;
}

// The report date that a query started now asks for: yesterday's.
std::string reportDateNow() { return research::reportDate(0, research::localToday()); }

// Every record served for the keywords on the report date `date`, in the order of the query.
std::vector<Served> servedRecords(const std::string& date) {
    std::vector<Served> served;
    for (const char* k : kKeywords) {
        for (const sim::BidRecord& r : sim::recordsFor(k, date, kRecords)) {
            served.push_back({r.word,
                              {web::utf8ToGbk(r.word), r.impression, r.click, hundredths(r.ctr) + "%",
                               hundredths(r.cvr) + "%", hundredths(r.avgPrice), r.competition}});
        }
    }
    return served;
}

bool holdsDeleteWord(const Served& s) { return s.wordUtf8.find(kDeleteWord) != std::string::npos; }

// What a filter pass and then a de-duplication pass leave of `served`: the rows without the delete
// word, of which a row goes when its bid word lies within an earlier row's.
std::vector<ListRow> filteredAndDeduplicated(const std::vector<Served>& served) {
    std::vector<const Served*> filtered;
    std::vector<std::string> words;
    for (const Served& s : served) {
        if (holdsDeleteWord(s)) continue;
        filtered.push_back(&s);
        words.push_back(s.wordUtf8);
    }
    const std::vector<bool> kept = testing_support::keptByDeduplication(words);
    std::vector<ListRow> rows;
    for (size_t i = 0; i < filtered.size(); ++i)
        if (kept[i]) rows.push_back(filtered[i]->cells);
    return rows;
}

// Passes of the storm may end in any order, and a de-duplication pass may remove a row for lying in a
// row that a later filter removes. The end is the same for every order as long as no row without the
// delete word lies within an earlier row that holds it: then every row a pass removes is one that the
// last filter and de-duplication remove anyway.
bool everyInterleavingEndsAlike(const std::vector<Served>& served) {
    std::unordered_set<std::string> inDoomedRows;
    for (const Served& s : served) {
        if (holdsDeleteWord(s)) {
            for (std::string& piece : testing_support::characterPieces(s.wordUtf8)) inDoomedRows.insert(std::move(piece));
        } else if (inDoomedRows.count(s.wordUtf8)) {
            return false;
        }
    }
    return true;
}

std::string headerLine() {
    return gbk("编号\t关键词\t展现指数\t点击指数\t点击率\t点击转化率\t市场均价\t竞争度\t\r\n");
}

// An export of `rows` numbered 1 to n, byte for byte.
std::string exportOf(const std::vector<ListRow>& rows) {
    std::string text = headerLine();
    for (size_t i = 0; i < rows.size(); ++i) {
        text += std::to_string(i + 1) + "\t";
        for (const std::string& cell : rows[i]) text += cell + "\t";
        text += "\r\n";
    }
    return text;
}

// Checks one export of the storm: the header, then whole lines of eight cells, each a positive number
// and a served record, the records in the order served (rows are only appended in that order and
// removed). Empty when all is well, else what is wrong.
std::string exportProblem(const QByteArray& content, const std::vector<Served>& served) {
    const std::string text = content.toStdString();
    const std::string header = headerLine();
    if (text.compare(0, header.size(), header) != 0) return "no header line";
    if (!text.ends_with("\r\n")) return "cut short";
    size_t next = 0;  // the first served record a further row may be
    for (size_t at = header.size(); at < text.size();) {
        const size_t end = text.find("\r\n", at);
        std::vector<std::string> cells;
        for (size_t tab; (tab = text.find('\t', at)) < end; at = tab + 1) cells.push_back(text.substr(at, tab - at));
        if (at != end) return "a line whose last cell has no TAB";
        at = end + 2;
        if (cells.size() != 8) return "a line of " + std::to_string(cells.size()) + " cells";
        if (cells[0].empty() || cells[0].find_first_not_of("0123456789") != std::string::npos || cells[0][0] == '0') {
            return "no running number: " + cells[0];
        }
        const ListRow record(cells.begin() + 1, cells.end());
        while (next < served.size() && served[next].cells != record) ++next;
        if (next == served.size()) return "a row that is no served record, or out of order: " + cells[1];
        ++next;
    }
    return {};
}

// Fills in the job and clicks the query button: the keywords, no pause, the delete word.
// `delay`: the item of delayCombo, 0 for no pause between keywords.
void startTheQuery(int delay = 0) {
    research::MainControls& c = research::mainControls();
    platform::setComboIndex(c.delayCombo, delay);
    platform::setControlText(c.loginButton, gbk("登录成功"));
    std::string box;
    for (const char* k : kKeywords) box += gbk(k) + "\r\n";
    platform::setControlText(c.keywordBox, box);
    platform::setControlText(c.deleteWordsBox, gbk(kDeleteWord));
    QTest::mouseClick(platform::widget(c.queryButton), Qt::LeftButton);
}

// The clicks of the storm and their count. Every filter and de-duplication pass ends by renumbering
// the whole list (a pass over an empty list renumbers nothing, so the storm starts once rows are in).
class Storm {
public:
    explicit Storm(QString folder) : folder_(std::move(folder)) {
        platform::ListControl* list = research::mainControls().resultList;
        QObject::connect(&list->model(), &QAbstractItemModel::dataChanged, &timer_,
                         [this, list](const QModelIndex& first, const QModelIndex& last) {
                             if (first.row() == 0 && first.column() == 0 && last.column() == 0 &&
                                 last.row() == list->rowCount() - 1) {
                                 ++passesEnded_;
                             }
                         });
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    }

    // Clicks on every tick: an export, and a filter and a de-duplication pass unless too many passes
    // are still to end.
    void start() { timer_.start(10); }
    void stop() { timer_.stop(); }
    bool started() const { return timer_.isActive(); }

    void clickPass(platform::Control* button) {
        ++passesClicked_;
        QTest::mouseClick(platform::widget(button), Qt::LeftButton);
    }
    // True when every pass clicked has ended and left its locks.
    bool passesOver() const {
        if (passesEnded_ != passesClicked_) return false;
        std::unique_lock filter(research::filterLock(), std::try_to_lock);
        std::unique_lock dedupe(research::dedupeLock(), std::try_to_lock);
        return filter.owns_lock() && dedupe.owns_lock();
    }

    // True when a de-duplication pass holds its lock: it works, or waits for the list or for the UI
    // thread. (Only the storm's passes take it, and never on this thread.)
    static bool dedupeRunning() {
        std::unique_lock dedupe(research::dedupeLock(), std::try_to_lock);
        return !dedupe.owns_lock();
    }

    int passesClicked() const { return passesClicked_; }
    int passesEnded() const { return passesEnded_; }
    int filtersClicked() const { return filtersClicked_; }
    int exports() const { return exports_; }
    // True while an export runs: the window takes no input then, so nothing may close it.
    bool exporting() const { return exporting_; }
    QString exportName(int e) const { return folder_ + QStringLiteral("/export-%1.xls").arg(e); }

    void exportTo(const QString& name) {
        // During the run the export asks first; the run cannot end before the click, whose end is
        // shown on this thread.
        if (research::queryRunUnderWay()) platform::queueMessageAnswer(platform::Answer::Yes);
        platform::queueSaveFileName(QFile::encodeName(name).toStdString());
        platform::queueMessageAnswer(platform::Answer::No);
        exporting_ = true;
        QTest::mouseClick(platform::widget(research::mainControls().exportButton), Qt::LeftButton);
        exporting_ = false;
    }

private:
    void tick() {
        const research::MainControls& c = research::mainControls();
        if (passesClicked_ - passesEnded_ < kMaxPassesPending) {
            ++filtersClicked_;
            clickPass(c.filterButton);
            clickPass(c.dedupeButton);
        }
        exportTo(exportName(++exports_));
    }

    QString folder_;
    QTimer timer_;
    int passesClicked_ = 0;
    int passesEnded_ = 0;
    int filtersClicked_ = 0;
    int exports_ = 0;
    bool exporting_ = false;
};

bool queryOver() {
    std::unique_lock lock(research::queryLock(), std::try_to_lock);
    return lock.owns_lock();
}

TEST(Stress, PassesAndExportsDuringTheQueryEndInTheOneDeterminedList) {
    // The report date as the run starts; a run across midnight asks for the next one.
    const std::string dateBefore = reportDateNow();
    {
        // The words, and so the shape of the task, are the same on every date.
        const std::vector<Served> served = servedRecords(dateBefore);
        ASSERT_TRUE(everyInterleavingEndsAlike(served));
        // Both passes have work: the filter removes a keyword's rows, the de-duplication hundreds more.
        ASSERT_GT(served.size(), 3000u);
        ASSERT_LT(filteredAndDeduplicated(served).size() + 3 * kRecords, served.size());
    }

    testing_support::SimProcess sim(kSimArgs);
    testing_support::testHosts().backendHost = sim.platformHost();
    ASSERT_TRUE(testing_support::logInOverHttp(sim));
    platform::setShellOpenObserver([](const std::string&) {});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto window = std::make_unique<app::MainWindow>();
    window->window().show();
    research::createLocks();
    platform::ListControl* list = research::mainControls().resultList;

    Storm storm(folder.path());
    startTheQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return list->rowCount() > 0; }, 120000));
    storm.start();
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return queryOver() && storm.filtersClicked() >= kMinStormFilters; }, 300000));
    storm.stop();
    ASSERT_TRUE(testing_support::waitFor([&] { return storm.passesOver(); }, 300000));

    // The last filter, then the last de-duplication, each alone.
    const research::MainControls& c = research::mainControls();
    storm.clickPass(c.filterButton);
    ASSERT_TRUE(testing_support::waitFor([&] { return storm.passesOver(); }, 300000));
    storm.clickPass(c.dedupeButton);
    ASSERT_TRUE(testing_support::waitFor([&] { return storm.passesOver(); }, 300000));

    const std::vector<ListRow> rows = list->snapshot();
    std::vector<ListRow> cells;  // the rows without their numbers
    for (const ListRow& row : rows) cells.emplace_back(row.begin() + 1, row.end());
    // The records of the date the query asked for: the one taken before the run, or the one after it.
    std::vector<Served> served = servedRecords(dateBefore);
    std::vector<ListRow> expected = filteredAndDeduplicated(served);
    if (const std::string dateAfter = reportDateNow(); cells != expected && dateAfter != dateBefore) {
        served = servedRecords(dateAfter);
        expected = filteredAndDeduplicated(served);
    }
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i][0], std::to_string(i + 1));
        ASSERT_EQ(cells[i], expected[i]) << "row " << i + 1;
    }
    const QString last = folder.path() + QStringLiteral("/last.xls");
    storm.exportTo(last);
    QFile lastFile(last);
    ASSERT_TRUE(lastFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lastFile.readAll().toStdString() == exportOf(expected)) << "the last export is not the list";

    ASSERT_GT(storm.exports(), 0);
    for (int e = 1; e <= storm.exports(); ++e) {
        QFile file(storm.exportName(e));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "export " << e;
        EXPECT_EQ(exportProblem(file.readAll(), served), "") << "export " << e;
    }
    platform::setShellOpenObserver({});
}

// The seller's own actions clicked during the query and between the passes: header clicks on every
// kind of column, deletions of selected rows and clears, each answered 是. Each takes the list for one
// step while the query appends; the storm's passes are clicked after its actions in the same tick, and
// a tick acts only once the passes clicked before have ended, so no action is refused and each answer
// is the one queued. Every row left is a whole served record, no more often than served and not
// deleted, and the last filter and de-duplication make of the list, in the order shown, exactly what
// the two passes make of it.
TEST(Stress, SortsDeletesAndClearsDuringTheQueryKeepEveryRowWhole) {
    platform::clearShownMessages();
    // Slow answers: the query runs through many ticks of the storm.
    testing_support::SimProcess sim(kCloseSimArgs);
    testing_support::testHosts().backendHost = sim.platformHost();
    ASSERT_TRUE(testing_support::logInOverHttp(sim));
    const std::string dateBefore = reportDateNow();
    auto window = std::make_unique<app::MainWindow>();
    window->window().show();
    research::createLocks();
    platform::ListControl* list = research::mainControls().resultList;
    auto* view = testing_support::findWidget<QTableView>("resultList");
    ASSERT_NE(view, nullptr);

    // The passes run on threads of the test's own, as their buttons start them, so that their ends are
    // known even over an empty list.
    std::atomic<int> passesRunning{0};
    std::vector<std::thread> passThreads;
    const auto startPass = [&](void (*pass)()) {
        ++passesRunning;
        passThreads.emplace_back([&passesRunning, pass] {
            pass();
            --passesRunning;
        });
    };
    const auto passesOver = [&] { return passesRunning == 0; };
    std::map<ListRow, int> deleted;  // the rows deleted, without their numbers, and how often
    // Every change but an append resets the view: the rows each took away, without their numbers.
    std::map<ListRow, int> removed;
    std::vector<ListRow> beforeReset;
    const auto withoutNumber = [](const ListRow& row) { return ListRow(row.begin() + 1, row.end()); };
    QObject::connect(&list->model(), &QAbstractItemModel::modelAboutToBeReset, &list->model(),
                     [&] { beforeReset = list->snapshot(); });
    QObject::connect(&list->model(), &QAbstractItemModel::modelReset, &list->model(), [&] {
        for (const ListRow& row : beforeReset) ++removed[withoutNumber(row)];
        for (const ListRow& row : list->snapshot()) --removed[withoutNumber(row)];
    });
    int sorts = 0, deletions = 0, clears = 0, ticks = 0;
    QTimer storm;
    QObject::connect(&storm, &QTimer::timeout, [&] {
        if (!passesOver()) return;
        ++ticks;
        static const int kColumns[] = {2, 1, 4, 0, 7, 3, 1, 6, 5};
        QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(view->horizontalHeader()->sectionViewportPosition(kColumns[ticks % 9]) + 10, 5));
        ++sorts;
        if (ticks % 3 == 0 && list->rowCount() > 40) {
            // Rows 3, 10 to 14 and 30, selected as Ctrl+clicks and Shift+clicks leave them.
            QItemSelection selection;
            for (auto [top, bottom] : {std::pair{3, 3}, std::pair{10, 14}, std::pair{30, 30}}) {
                selection.select(view->model()->index(top, 0), view->model()->index(bottom, 7));
            }
            view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            std::vector<ListRow> chosen;
            for (int row : list->selectedRows()) {
                ListRow cells = list->snapshot()[row];
                chosen.emplace_back(cells.begin() + 1, cells.end());
            }
            platform::queueMessageAnswer(platform::Answer::Yes);
            QTest::keyClick(view, Qt::Key_Delete);
            for (ListRow& row : chosen) ++deleted[std::move(row)];
            ++deletions;
        }
        // Clears while the query still runs, so that rows come after them: the first one right after
        // the first deletion, since a slow build may see few ticks before the query ends.
        if ((ticks % 25 == 0 || (clears == 0 && deletions > 0)) && list->rowCount() > 0 && !queryOver()) {
            platform::queueMessageAnswer(platform::Answer::Yes);
            research::clearWordList();
            ++clears;
        }
        startPass(&research::filterWordList);
        startPass(&research::dedupeWordList);
    });
    startTheQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return list->rowCount() > 0; }, 120000));
    storm.start(10);
    ASSERT_TRUE(testing_support::waitFor([&] { return queryOver() && ticks >= 60; }, 120000)) << ticks << " ticks";
    storm.stop();
    ASSERT_TRUE(testing_support::waitFor(passesOver, 300000));
    for (std::thread& t : passThreads) t.join();
    EXPECT_GT(deletions, 0);
    EXPECT_GT(clears, 0);
    EXPECT_FALSE(list->snapshot().empty());
    // A question for each deletion and clear, and no refusal.
    EXPECT_EQ(platform::shownMessages().size(), static_cast<size_t>(deletions + clears));

    // Every row whole, served, and no more often than served less deleted.
    std::vector<Served> served = servedRecords(dateBefore);
    if (const std::string dateAfter = reportDateNow(); dateAfter != dateBefore) {
        std::vector<Served> later = servedRecords(dateAfter);
        served.insert(served.end(), later.begin(), later.end());
    }
    std::map<ListRow, std::pair<int, std::string>> left;  // a served record's count less deletions, and its word
    for (const Served& s : served) {
        auto& [count, word] = left[s.cells];
        ++count;
        word = s.wordUtf8;
    }
    for (const auto& [row, count] : deleted) {
        EXPECT_GE(removed[row], count) << "a row deleted after its question stayed";
        left[row].first -= count;
    }
    const std::vector<ListRow> shown = list->snapshot();
    // No row lost or made twice: what was served is what the list holds and what its changes took.
    {
        std::map<ListRow, int> balance = removed;
        for (const ListRow& row : shown) ++balance[withoutNumber(row)];
        for (const Served& s : servedRecords(dateBefore)) --balance[s.cells];
        int off = 0;
        for (const auto& [row, count] : balance) off += std::abs(count);
        EXPECT_EQ(off, 0) << "rows lost or made twice";
    }
    std::vector<std::string> words;
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i][0], std::to_string(i + 1));
        const ListRow cells(shown[i].begin() + 1, shown[i].end());
        auto it = left.find(cells);
        ASSERT_NE(it, left.end()) << "row " << i + 1 << " is no served record";
        ASSERT_GE(--it->second.first, 0) << "row " << i + 1 << " more often than served and not deleted";
        words.push_back(it->second.second);
    }

    // The last filter and de-duplication work on the order shown.
    std::vector<ListRow> expected;
    {
        std::vector<std::string> kept;
        std::vector<ListRow> filtered;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (words[i].find(kDeleteWord) != std::string::npos) continue;
            kept.push_back(words[i]);
            filtered.emplace_back(shown[i].begin() + 1, shown[i].end());
        }
        const std::vector<bool> survives = testing_support::keptByDeduplication(kept);
        for (size_t i = 0; i < filtered.size(); ++i)
            if (survives[i]) expected.push_back(filtered[i]);
    }
    // Nothing else runs now: the two passes run here, one after the other.
    research::filterWordList();
    research::dedupeWordList();
    const std::vector<ListRow> rows = list->snapshot();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i][0], std::to_string(i + 1));
        ASSERT_EQ(ListRow(rows[i].begin() + 1, rows[i].end()), expected[i]) << "row " << i + 1;
    }
    std::printf("%d sorts, %d deletions, %d clears\n", sorts, deletions, clears);
}

// A stop clicked while passes still run: the rows of the keywords handled before it stay whole, the
// answer it gave up adds none, and exports and passes after it go on as before. The storm's clicks
// rest for the click itself, so that the box at the run's end takes its own queued answer.
TEST(Stress, AStopWhilePassesRunLosesOrSplitsNoRow) {
    const std::string date = reportDateNow();
    testing_support::SimProcess sim(kSimArgs);
    testing_support::testHosts().backendHost = sim.platformHost();
    ASSERT_TRUE(testing_support::logInOverHttp(sim));
    platform::setShellOpenObserver([](const std::string&) {});
    platform::clearShownMessages();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto window = std::make_unique<app::MainWindow>();
    window->window().show();
    research::createLocks();
    const research::MainControls& c = research::mainControls();
    platform::ListControl* list = c.resultList;

    Storm storm(folder.path());
    // With the pause of 3 s after each keyword the run is sure to be under way when the stop comes,
    // however slow the build: the stop cuts the pause short.
    startTheQuery(1);
    ASSERT_TRUE(testing_support::waitFor([&] { return list->rowCount() > 0; }, 120000));
    storm.start();
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return storm.passesClicked() > storm.passesEnded() && list->rowCount() >= 2 * kRecords; }, 300000));
    storm.stop();
    platform::queueMessageAnswer(platform::Answer::Ok);
    QTest::mouseClick(platform::widget(c.queryButton), Qt::LeftButton);
    ASSERT_TRUE(testing_support::waitFor([&] { return !research::queryRunUnderWay(); }, 300000));
    // The box at the run's end, among the exports' questions.
    const std::u16string heading = u"以下关键词未查询（查询已停止）：";
    std::vector<std::u16string> boxes;
    for (const std::u16string& box : platform::shownMessagesUtf16())
        if (box.starts_with(heading)) boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 1u) << "the stop came after the last keyword";
    size_t notSent = 0;
    for (size_t at = boxes[0].find(u"\r\n"); at != std::u16string::npos; at = boxes[0].find(u"\r\n", at + 2)) ++notSent;
    const size_t handled = std::size(kKeywords) - notSent;

    const int filtersBefore = storm.filtersClicked();
    storm.start();
    ASSERT_TRUE(testing_support::waitFor([&] { return storm.filtersClicked() >= filtersBefore + 4; }, 300000));
    storm.stop();
    ASSERT_TRUE(testing_support::waitFor([&] { return storm.passesOver(); }, 300000));
    storm.clickPass(c.filterButton);
    ASSERT_TRUE(testing_support::waitFor([&] { return storm.passesOver(); }, 300000));
    storm.clickPass(c.dedupeButton);
    ASSERT_TRUE(testing_support::waitFor([&] { return storm.passesOver(); }, 300000));

    std::vector<Served> served = servedRecords(date);
    std::vector<Served> sent(served.begin(), served.begin() + static_cast<std::ptrdiff_t>(handled * kRecords));
    const std::vector<ListRow> expected = filteredAndDeduplicated(sent);
    const std::vector<ListRow> rows = list->snapshot();
    ASSERT_EQ(rows.size(), expected.size()) << handled << " keywords handled";
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i][0], std::to_string(i + 1));
        ASSERT_EQ(ListRow(rows[i].begin() + 1, rows[i].end()), expected[i]) << "row " << i + 1;
    }
    ASSERT_GT(storm.exports(), 0);
    for (int e = 1; e <= storm.exports(); ++e) {
        QFile file(storm.exportName(e));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "export " << e;
        EXPECT_EQ(exportProblem(file.readAll(), sent), "") << "export " << e;
    }
    platform::setShellOpenObserver({});
}

// The same storm in a child process (this test executable again), closed in the middle: once rows are
// in and the storm's passes have begun to end, at a moment when the query still runs and a
// de-duplication pass works (whose kept keywords the exit clean-up releases), and no export runs. The
// child runs the program's own window and exit (app::runMainWindow); it ends at once (endProgram), so
// the folder for its exports belongs to this process. The child notes there what it closed in.
TEST(Stress, ClosingInTheMiddleEndsWithCodeZero) {
    if (qEnvironmentVariableIsSet("QUORVIK_STORM_FOLDER")) {
        testing_support::SimProcess sim(kCloseSimArgs);
        testing_support::testHosts().backendHost = sim.platformHost();
        ASSERT_TRUE(testing_support::logInOverHttp(sim));
        platform::setShellOpenObserver([](const std::string&) {});
        app::runMainWindow([](app::MainWindow& window) {
            const QString folder = qEnvironmentVariable("QUORVIK_STORM_FOLDER");
            platform::ListControl* list = research::mainControls().resultList;
            Storm storm(folder);
            // The pause of 3 s after each keyword keeps the query under way until a de-duplication
            // pass is seen at work, however slow the build or busy the machine.
            startTheQuery(1);
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!storm.started()) {
                    if (list->rowCount() > 0) storm.start();
                    return;
                }
                if (queryOver()) {
                    std::fprintf(stderr, "the query ended before a de-duplication pass was seen at work\n");
                    std::_Exit(3);
                }
                if (storm.exporting() || storm.passesEnded() == 0 ||
                    storm.passesEnded() == storm.passesClicked() || !Storm::dedupeRunning()) {
                    return;
                }
                watch.stop();
                QFile note(folder + QStringLiteral("/closed.txt"));
                if (!note.open(QIODevice::WriteOnly)) std::_Exit(4);
                note.write(QStringLiteral("closed with %1 rows, %2 passes clicked, %3 ended, %4 exports\n")
                               .arg(list->rowCount())
                               .arg(storm.passesClicked())
                               .arg(storm.passesEnded())
                               .arg(storm.exports())
                               .toUtf8());
                note.close();
                window.window().close();
            });
            watch.start(0);  // between any two events
            QApplication::exec();
        });
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVIK_STORM_FOLDER", folder.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Stress.ClosingInTheMiddleEndsWithCodeZero"});
    ASSERT_TRUE(child.waitForFinished(60000)) << "the program did not end";
    const std::string errors = child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << errors;
    QFile note(folder.filePath("closed.txt"));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly))
        << "the window was not closed in the middle of the storm\n" << errors;
    std::printf("%s", note.readAll().constData());
}

}  // namespace
