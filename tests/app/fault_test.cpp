// The query under the simulator's faults: each fault hits the first keyword's request only. The program
// goes on with the next keyword, adds for the faulty answer only what the answer really holds (nothing
// of an answer that broke off), and loses nothing already in the list.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <atomic>
#include <thread>

#include "app/main_window.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/linux/widgets.h"
#include "research/keyword_query.h"
#include "research/shared_state.h"
#include "sim/accounts.h"
#include "sim/report.h"
#include "tests/support/sim_process.h"
#include "tests/support/sim_session.h"
#include "tests/support/test_hosts.h"
#include "tests/support/wait.h"
#include "web/text.h"

namespace {

using platform::gbk;

constexpr int kRecords = 20;

// The report date of the run under test: the one taken before it, or for a run across midnight the
// one taken after it. The test sets it once the run has ended.
std::string runDate;

std::vector<platform::ListRow> servedRows(const char* keyword) {
    std::vector<platform::ListRow> rows;
    for (const sim::BidRecord& r : sim::recordsFor(keyword, runDate, kRecords)) {
        rows.push_back({"", web::utf8ToGbk(r.word), r.impression, r.click, research::scaledFigure(r.ctr) + "%",
                        research::scaledFigure(r.cvr) + "%", research::scaledFigure(r.avgPrice), r.competition});
    }
    return rows;
}

enum class Faulty { none, all, asServed };

// Where the box at the end of the run names the faulty keyword, if anywhere.
enum class Named { nowhere, failed, withoutBidWords };

struct Case {
    const char* fault;
    Faulty rows;                   // what the faulty answer adds
    Named named = Named::nowhere;
    // With Faulty::asServed: the served rows as the program should read them, where that differs.
    void (*readAs)(std::vector<platform::ListRow>& served) = nullptr;
};

class FaultTest : public testing::TestWithParam<Case> {};

TEST_P(FaultTest, TheQueryGoesOnAndKeepsTheEarlierRows) {
    testing_support::SimProcess sim({"--records", std::to_string(kRecords), "--fault", GetParam().fault});
    ASSERT_TRUE(sim.running());
    testing_support::testHosts().backendHost = sim.platformHost();
    ASSERT_TRUE(testing_support::logInOverHttp(sim));
    app::MainWindow window;
    research::createLocks();
    research::MainControls& c = research::mainControls();
    platform::setComboIndex(c.delayCombo, 0);
    const std::vector<platform::ListRow> earlier = {{"", "a", "1", "2", "3%", "4%", "5", "6"},
                                                    {"", "b", "1", "2", "3%", "4%", "5", "6"}};
    c.resultList->appendRows(earlier, 0);

    platform::setControlText(c.keywordBox, gbk("男装\r\n连衣裙"));
    platform::clearShownMessages();
    if (GetParam().named != Named::nowhere) platform::queueMessageAnswer(platform::Answer::Ok);
    const std::string dateBefore = research::reportDate(0, research::localToday());
    std::atomic<bool> ended{false};
    std::thread run([&] {
        research::runKeywordQuery();
        ended = true;
    });
    ASSERT_TRUE(testing_support::waitFor([&] { return ended.load(); }, 120000));
    run.join();

    std::vector<platform::ListRow> rows = c.resultList->snapshot();
    ASSERT_GE(rows.size(), 2u + kRecords);
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i][0], std::to_string(i + 1));
    for (auto& row : rows) row[0].clear();
    runDate = dateBefore;
    if (std::vector<platform::ListRow>(rows.end() - kRecords, rows.end()) != servedRows("连衣裙")) {
        runDate = research::reportDate(0, research::localToday());
    }
    // The earlier rows, untouched.
    EXPECT_EQ(std::vector<platform::ListRow>(rows.begin(), rows.begin() + 2), earlier);
    // The second keyword, whole, at the end.
    EXPECT_EQ(std::vector<platform::ListRow>(rows.end() - kRecords, rows.end()), servedRows("连衣裙"));
    const size_t faulty = rows.size() - 2 - kRecords;
    switch (GetParam().rows) {
        case Faulty::none:
            EXPECT_EQ(faulty, 0u);
            break;
        case Faulty::all: {
            ASSERT_EQ(faulty, static_cast<size_t>(kRecords));
            // Whatever became of the words, the figures arrived whole.
            std::vector<platform::ListRow> served = servedRows("男装");
            for (size_t i = 0; i < served.size(); ++i) {
                const platform::ListRow& row = rows[2 + i];
                EXPECT_EQ(platform::ListRow(row.begin() + 2, row.end()),
                          platform::ListRow(served[i].begin() + 2, served[i].end()))
                    << i;
            }
            break;
        }
        case Faulty::asServed: {
            std::vector<platform::ListRow> expected = servedRows("男装");
            if (GetParam().readAs) GetParam().readAs(expected);
            EXPECT_EQ(std::vector<platform::ListRow>(rows.begin() + 2, rows.end() - kRecords), expected);
            break;
        }
    }
    std::vector<std::u16string> messages;
    if (GetParam().named == Named::failed) messages = {research::endOfRunMessage({.failed = {gbk("男装")}})};
    if (GetParam().named == Named::withoutBidWords) {
        messages = {research::endOfRunMessage({.withoutBidWords = {gbk("男装")}})};
    }
    EXPECT_EQ(platform::shownMessagesUtf16(), messages);
    // The session survives: its cookie is still there for the next request.
    EXPECT_NE(research::sessionCookies().get().find("cookie2="), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(Case{"report:stall:1", Faulty::none, Named::failed},  // longer than the 30 s time-out
                    // Connection dropped mid-answer: the half that came looks complete, and is not.
                    Case{"report:reset:1", Faulty::none, Named::failed},
                    Case{"report:500:1", Faulty::none, Named::failed},  // an error page
                    Case{"report:garbage:1", Faulty::none, Named::withoutBidWords},  // binary noise
                    Case{"report:bad-utf8:1", Faulty::all},     // invalid UTF-8 and stray escapes
                    Case{"report:huge:1", Faulty::asServed},          // an answer of 64 MiB
                    Case{"report:many-cookies:1", Faulty::asServed},  // hundreds of Set-Cookie lines
                    // A word of a million bytes: its row reads it whole, and the others are as sent.
                    Case{"report:long-field:1", Faulty::asServed, Named::nowhere,
                         [](std::vector<platform::ListRow>& served) {
                             served[1][1].insert(0, std::string(sim::kLongWordBytes, 'x'));
                         }},
                    // %00 and more text after a word: a blank where the NUL stood, as for every
                    // control character of a word.
                    Case{"report:nul-escape:1", Faulty::asServed, Named::nowhere,
                         [](std::vector<platform::ListRow>& served) { served[1][1] += " tail"; }},
                    // Words ending in "/", a double quote, a backslash or a tab, as JSON escapes
                    // them: each reads as its character, the tab as a blank.
                    Case{"report:escaped-words:1", Faulty::asServed, Named::nowhere,
                         [](std::vector<platform::ListRow>& served) {
                             const char* const read[] = {"/a", "\"b", "\\c", " d"};
                             for (size_t i = 0; i < served.size(); ++i) served[i][1] += read[i % 4];
                         }},
                    // Not followed: a failure, cookies kept.
                    Case{"report:ftp-redirect:1", Faulty::none, Named::failed},
                    // Behind a head that declares GB2312 the answer reads as code page 936
                    // (web/web_fetch.h), before its words are read as the UTF-8 they are: the escaped
                    // words (every odd record, sim/report.h) arrive whole; in the others each pair of
                    // bytes that is no character of code page 936 becomes "?" (each part of these
                    // words around the keyword's marks is an even number of bytes, so the pairs fall
                    // as they do in the whole answer), and each broken UTF-8 sequence then "?" too.
                    Case{"report:gb2312-label:1", Faulty::asServed, Named::nowhere,
                         [](std::vector<platform::ListRow>& served) {
                             for (size_t i = 0; i < served.size(); i += 2) {
                                 const std::string utf8 = platform::convertText(served[i][1], 936, 65001);
                                 const std::string read936 =
                                     platform::fromUtf16(platform::toUtf16(utf8, 936), 936);
                                 served[i][1] = platform::convertText(read936, 65001, 936);
                             }
                         }},
                    Case{"report:past-cap:1", Faulty::none, Named::failed}),  // one byte past 64 MiB: refused
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.fault;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

}  // namespace
