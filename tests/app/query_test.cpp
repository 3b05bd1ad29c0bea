// The keyword query from the query button to the rows of the list: against the simulated platform,
// and against a report server of the test's own where the test must see or hold the requests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "app/main_window.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/linux/widgets.h"
#include "research/keyword_query.h"
#include "research/query_run.h"
#include "research/shared_state.h"
#include "sim/accounts.h"
#include "sim/report.h"
#include "tests/support/http_test_server.h"
#include "tests/support/sim_process.h"
#include "tests/support/sim_session.h"
#include "tests/support/test_hosts.h"
#include "tests/support/wait.h"
#include "web/text.h"

namespace {

using platform::gbk;

// The cells the list shows for a record the simulator served.
platform::ListRow cellsOf(const sim::BidRecord& r, int number) {
    return {std::to_string(number), web::utf8ToGbk(r.word), r.impression, r.click,
            research::scaledFigure(r.ctr) + "%", research::scaledFigure(r.cvr) + "%",
            research::scaledFigure(r.avgPrice), r.competition};
}

class QueryTest : public testing::Test {
protected:
    void SetUp() override {
        platform::clearShownMessages();
        window_ = std::make_unique<app::MainWindow>();
        window_->window().show();
        controls_ = &research::mainControls();
        research::createLocks();
        platform::setComboIndex(controls_->delayCombo, 0);
        platform::setControlText(controls_->loginButton, gbk("登录成功"));
    }

    void typeKeywords(const std::string& gbkText) { platform::setControlText(controls_->keywordBox, gbkText); }

    void clickQuery() { QTest::mouseClick(platform::widget(controls_->queryButton), Qt::LeftButton); }

    // Waits until `rows` rows are there and the query run is over.
    bool waitForRows(int rows) {
        return testing_support::waitFor([&] {
            if (controls_->resultList->rowCount() < rows) return false;
            std::unique_lock lock(research::queryLock(), std::try_to_lock);
            return lock.owns_lock() && !research::queryRunUnderWay();
        });
    }

    std::unique_ptr<app::MainWindow> window_;
    research::MainControls* controls_ = nullptr;
};

TEST_F(QueryTest, RunAgainstTheSimulatorAppendsEveryServedRecordNumberedOn) {
    testing_support::SimProcess sim({"--records", "30"});
    testing_support::testHosts().backendHost = sim.platformHost();
    ASSERT_TRUE(testing_support::logInOverHttp(sim));
    const std::string cookiesBefore = research::sessionCookies().get();
    controls_->resultList->appendRows({{"", "x"}, {"", "y"}}, 0);

    typeKeywords(gbk("男装\r\n连衣裙"));
    clickQuery();
    ASSERT_TRUE(waitForRows(62));

    const std::string date = research::reportDate(0, research::localToday());
    std::vector<platform::ListRow> expected = {{"1", "x", "", "", "", "", "", ""}, {"2", "y", "", "", "", "", "", ""}};
    for (const char* keyword : {"男装", "连衣裙"}) {
        for (const sim::BidRecord& r : sim::recordsFor(keyword, date, 30)) {
            expected.push_back(cellsOf(r, static_cast<int>(expected.size()) + 1));
        }
    }
    EXPECT_EQ(controls_->resultList->snapshot(), expected);
    // Each answer rotates a cookie, which the merge keeps.
    const std::string cookiesAfter = research::sessionCookies().get();
    EXPECT_NE(cookiesAfter, cookiesBefore);
    EXPECT_NE(cookiesAfter.find(std::string(sim::kRotatedCookie) + "="), std::string::npos) << cookiesAfter;
    EXPECT_NE(cookiesAfter.find(std::string(sim::kSessionCookie) + "="), std::string::npos);
}

// A session that the platform lets expire mid-run (the simulator's --expire-after) ends the run: the
// keyword that met it and every later one are named to be queried again after a new login.
TEST_F(QueryTest, ASessionExpiredMidRunEndsTheRun) {
    testing_support::SimProcess sim({"--records", "3", "--expire-after", "2"});
    testing_support::testHosts().backendHost = sim.platformHost();
    ASSERT_TRUE(testing_support::logInOverHttp(sim));
    typeKeywords(gbk("男装\r\n连衣裙\r\n衬衫\r\n裤子"));
    platform::queueMessageAnswer(platform::Answer::Ok);
    clickQuery();
    ASSERT_TRUE(waitForRows(6));
    EXPECT_EQ(controls_->resultList->rowCount(), 6);
    EXPECT_EQ(platform::shownMessagesUtf16(),
              std::vector<std::u16string>{research::endOfRunMessage({.expired = {gbk("衬衫"), gbk("裤子")}})});
    EXPECT_EQ(platform::controlText(controls_->statusLabel), gbk("查询已停止：2/4 个关键词，加入 6 行"));
}

// A report server that records what it is asked and answers with whatever the test sets; a request
// for the keyword "hold" waits until the test lets it go and sets the cookie the test chose, one for
// "bad" gets an error page. Every other answer sets isg to the number of its request.
class ReportServer {
public:
    ReportServer() {
        server_.server().Post("/report/getRelatedBidwordList.htm",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  std::unique_lock lock(mutex_);
                                  requests_.push_back(request.target + " " + request.body);
                                  cookies_.push_back(request.get_header_value("Cookie"));
                                  const std::string keyword = request.get_param_value("bidwordstr");
                                  released_.wait(lock, [&] { return keyword != "hold" || released; });
                                  response.set_header("Set-Cookie", keyword == "hold" && !heldCookie_.empty()
                                                                        ? heldCookie_
                                                                        : "isg=" + std::to_string(requests_.size()));
                                  if (keyword == "bad") {
                                      response.status = 500;
                                      response.set_content("<html>Internal Server Error</html>", "text/html");
                                  } else {
                                      response.set_content(answer_, "text/html");
                                  }
                              });
        // The session stays: the login info still gives a token.
        server_.server().Get("/bpenv/getLoginUserInfo.htm", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"token\":\"TK\",\"nick\":\"seller\"}", "text/html");
        });
        server_.start();
    }
    ~ReportServer() { release(); }
    void answer(std::string body) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(body);
    }
    // The Set-Cookie line of the answer to "hold".
    void heldCookie(std::string cookie) {
        std::lock_guard lock(mutex_);
        heldCookie_ = std::move(cookie);
    }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // The Cookie line of every request, in order.
    std::vector<std::string> cookies() {
        std::lock_guard lock(mutex_);
        return cookies_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released = true;
        released_.notify_all();
    }
    std::string host() const { return server_.host(); }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
    std::vector<std::string> requests_;
    std::vector<std::string> cookies_;
    std::string answer_;
    std::string heldCookie_;
    testing_support::HttpTestServer server_{testing_support::HttpTestServer::Transport::https};
};

TEST_F(QueryTest, SendsOneRequestPerLineAndReadsTheSampleRecord) {
    ReportServer server;
    testing_support::testHosts().backendHost = server.host();
    research::sessionToken().set("TK");
    research::sessionCookies().set("cookie2=abc");
    server.answer("{\"result\":[{\"word\":\"<b>%E7%94%B7%E8%A3%85<\\/b>春款\",\"impression\":\"1200\",\"click\":\"35\","
                  "\"ctr\":\"292\",\"cvr\":\"150\",\"avgPrice\":\"87\",\"competition\":\"410\"}]}");
    for (int i = 0; i < 5; ++i) controls_->resultList->appendRows({{}}, 0);

    // Blanks at a line's ends mean nothing, and a line left empty is no keyword.
    typeKeywords(gbk(" 男装\t\r\n\r\n \r\n\u3000ab\u3000"));
    clickQuery();
    ASSERT_TRUE(waitForRows(7));

    const std::string date = research::reportDate(0, research::localToday());
    const std::string body = research::reportBody("TK");
    EXPECT_THAT(server.requests(),
                testing::ElementsAre(
                    "/report/getRelatedBidwordList.htm?bidwordstr=%E7%94%B7%E8%A3%85&theDate=" + date + " " + body,
                    "/report/getRelatedBidwordList.htm?bidwordstr=%61%62&theDate=" + date + " " + body));
    const platform::ListRow sample = {"6", gbk("男装春款"), "1200", "35", "2.92%", "1.5%", "0.87", "410"};
    EXPECT_EQ(controls_->resultList->snapshot()[5], sample);
    EXPECT_EQ(controls_->resultList->cellText(6, 0), "7");
    EXPECT_EQ(research::sessionCookies().get(), "isg=2; cookie2=abc");
}

TEST_F(QueryTest, AnswersWithoutBidWordsAndFailedRequestsAddNoRows) {
    ReportServer server;
    testing_support::testHosts().backendHost = server.host();
    server.answer("{\"code\":\"401\",\"msg\":\"invalid token\",\"result\":null}");
    typeKeywords("a\r\nb");
    platform::queueMessageAnswer(platform::Answer::Ok);
    clickQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.requests().size() == 2; }));
    ASSERT_TRUE(waitForRows(0));
    EXPECT_EQ(controls_->resultList->rowCount(), 0);
    EXPECT_EQ(platform::shownMessagesUtf16(),
              std::vector<std::u16string>{research::endOfRunMessage({.withoutBidWords = {"a", "b"}})});

    // A request that cannot be sent; the run is the worker's body, run here to its end.
    platform::clearShownMessages();
    testing_support::testHosts().backendHost = "127.0.0.1:1";
    typeKeywords("a");
    platform::queueMessageAnswer(platform::Answer::Ok);
    std::atomic<bool> ended{false};
    std::thread run([&] {
        research::runKeywordQuery();
        ended = true;
    });
    ASSERT_TRUE(testing_support::waitFor([&] { return ended.load(); }));
    run.join();
    EXPECT_EQ(controls_->resultList->rowCount(), 0);
    EXPECT_EQ(platform::shownMessagesUtf16(),
              std::vector<std::u16string>{research::endOfRunMessage({.failed = {"a"}})});
    testing_support::testHosts().backendHost = server.host();
    server.answer("\"word\":\"z\",");
    clickQuery();
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(controls_->resultList->cellText(0, 1), "z");
}

// A second click during a run stops it: the request under way is given up and adds no rows, nothing
// more is sent, and no second run waits behind the first. A filter does not wait for the query.
TEST_F(QueryTest, ASecondClickStopsTheRunAndQueuesNothing) {
    ReportServer server;
    testing_support::testHosts().backendHost = server.host();
    server.answer("\"word\":\"w\",");
    typeKeywords("a\r\nhold\r\nb");
    platform::queueMessageAnswer(platform::Answer::Ok);
    clickQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.requests().size() == 2; }));
    EXPECT_EQ(platform::controlText(controls_->queryButton), gbk("停止查询"));
    EXPECT_EQ(platform::controlText(controls_->statusLabel), gbk("正在查询：1/3"));
    platform::setControlText(controls_->deleteWordsBox, "nothing");
    QTest::mouseClick(platform::widget(controls_->filterButton), Qt::LeftButton);
    EXPECT_TRUE(testing_support::waitFor(
        [&] { return platform::controlText(controls_->statusLabel).starts_with(gbk("筛选完毕")); }));

    clickQuery();
    EXPECT_EQ(platform::controlText(controls_->queryButton), gbk("正在停止…"));
    EXPECT_FALSE(platform::widget(controls_->queryButton)->isEnabled());
    clickQuery();  // disabled: takes no click
    ASSERT_TRUE(waitForRows(1));
    server.release();
    EXPECT_EQ(platform::controlText(controls_->queryButton), gbk("开始查询"));
    EXPECT_EQ(platform::controlText(controls_->statusLabel), gbk("查询已停止：1/3 个关键词，加入 1 行"));
    EXPECT_EQ(platform::shownMessagesUtf16(),
              std::vector<std::u16string>{u"以下关键词未查询（查询已停止）：\r\nhold\r\nb"});

    // Only a click on 开始查询 starts the next run, whose request is the first since the stop.
    typeKeywords("c");
    clickQuery();
    ASSERT_TRUE(waitForRows(2));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_THAT(requests[2], testing::HasSubstr("bidwordstr=%63"));
    EXPECT_THAT(controls_->resultList->columnTexts(0), testing::ElementsAre("1", "2"));
    EXPECT_EQ(platform::controlText(controls_->statusLabel), gbk("查询完毕：1 个关键词，加入 1 行"));
}

// An export during a run asks first; No changes nothing, Yes exports the rows found so far.
TEST_F(QueryTest, AnExportDuringARunAsksFirst) {
    ReportServer server;
    testing_support::testHosts().backendHost = server.host();
    server.answer("\"word\":\"w\",");
    typeKeywords("a\r\nhold");
    clickQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.requests().size() == 2; }));
    const std::string question = gbk("查询尚未结束，现在导出只包含已查到的 1 行。仍要导出吗？");
    QTemporaryDir folder;
    const std::string file = folder.filePath("found.xls").toStdString();
    platform::queueMessageAnswer(platform::Answer::No);
    platform::queueSaveFileName(file);
    window_->onExportClicked();
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{question});
    EXPECT_EQ(platform::controlText(controls_->exportLabel), "");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));

    platform::clearShownMessages();
    platform::queueMessageAnswer(platform::Answer::Yes);
    platform::queueMessageAnswer(platform::Answer::No);  // not opened
    window_->onExportClicked();
    EXPECT_EQ(platform::shownMessages(), (std::vector<std::string>{question, gbk("文件已经导出 是否马上打开？")}));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    server.release();
    ASSERT_TRUE(waitForRows(2));
}

// Closing asks while the list holds rows no export has written, in the run and after it; No keeps
// everything, and after an export of the whole list, or with an empty list, nothing is asked.
TEST_F(QueryTest, ClosingAsksBeforeRowsAreLost) {
    ReportServer server;
    testing_support::testHosts().backendHost = server.host();
    server.answer("\"word\":\"w\",");
    QWidget* window = platform::widget(controls_->mainWindow);
    auto closeAnswered = [&](platform::Answer answer) {
        platform::clearShownMessages();
        platform::queueMessageAnswer(answer);
        window->close();  // as the close box does
        return platform::shownMessages();
    };
    // Empty: nothing asked.
    platform::clearShownMessages();
    window->close();
    EXPECT_TRUE(platform::shownMessages().empty());
    EXPECT_FALSE(window_->window().isOpen());
    window_->window().show();

    typeKeywords("a\r\nhold");
    clickQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.requests().size() == 2; }));
    EXPECT_EQ(closeAnswered(platform::Answer::No),
              std::vector<std::string>{gbk("查询尚未结束，列表中有 1 行尚未导出。确定要退出吗？")});
    EXPECT_TRUE(window_->window().isOpen());
    EXPECT_TRUE(window->isVisible());
    server.release();
    ASSERT_TRUE(waitForRows(2));
    EXPECT_EQ(closeAnswered(platform::Answer::No),
              std::vector<std::string>{gbk("列表中有 2 行尚未导出。确定要退出吗？")});
    EXPECT_TRUE(window_->window().isOpen());
    EXPECT_EQ(controls_->resultList->rowCount(), 2);

    // Exported whole: nothing to ask, until the list changes again.
    QTemporaryDir folder;
    platform::queueSaveFileName(folder.filePath("all.xls").toStdString());
    platform::queueMessageAnswer(platform::Answer::No);
    window_->onExportClicked();
    platform::clearShownMessages();
    window->close();
    EXPECT_TRUE(platform::shownMessages().empty());
    EXPECT_FALSE(window_->window().isOpen());
    window_->window().show();
    controls_->resultList->deleteRows({0}, 0);
    EXPECT_EQ(closeAnswered(platform::Answer::Yes),
              std::vector<std::string>{gbk("列表中有 1 行尚未导出。确定要退出吗？")});
    EXPECT_FALSE(window_->window().isOpen());
}

// A login that lands while a request is under way replaces the session. The answer to the request
// sent with the old session changes none of the new one's cookies, whatever it sets: a name the new
// session lacks, the same name as the new session's, or a deletion of one.
TEST_F(QueryTest, ALoginDuringARequestKeepsTheNewSession) {
    for (const char* stale : {"isg=stale", "cookie2=stale", "login=deleted"}) {
        ReportServer server;
        testing_support::testHosts().backendHost = server.host();
        server.answer("\"word\":\"w\",");
        server.heldCookie(stale);
        research::sessionCookies().set("cookie2=old");
        typeKeywords("hold\r\nb");
        clickQuery();
        ASSERT_TRUE(testing_support::waitFor([&] { return server.requests().size() == 1; }));
        research::sessionCookies().set("cookie2=new; login=2");
        server.release();
        ASSERT_TRUE(waitForRows(2));
        EXPECT_THAT(server.cookies(), testing::ElementsAre("cookie2=old", "cookie2=new; login=2")) << stale;
        EXPECT_EQ(research::sessionCookies().get(), "isg=2; cookie2=new; login=2") << stale;
        controls_->resultList->deleteRows({0, 1});
    }
}

// Keywords whose request failed are named together in one box when the run ends, and a keyword whose
// answer holds no bid word in a part of its own.
TEST_F(QueryTest, FailedKeywordsAreNamedInOneMessageAtTheEnd) {
    ReportServer server;
    testing_support::testHosts().backendHost = server.host();
    server.answer("{\"result\":[]}");
    platform::queueMessageAnswer(platform::Answer::Ok);
    typeKeywords(gbk("bad\r\n男装\r\nbad"));
    clickQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.requests().size() == 3; }));
    ASSERT_TRUE(waitForRows(0));
    const std::u16string expected =
        u"以下关键词查询失败，未加入列表，请重新查询：\r\nbad\r\nbad\r\n"
        u"\r\n"
        u"以下关键词没有查到竞价词（若全都如此，请重新登录后再查）：\r\n男装";
    EXPECT_EQ(platform::shownMessagesUtf16(), std::vector<std::u16string>{expected});

    // A run in which every keyword brought rows says nothing.
    platform::clearShownMessages();
    server.answer("\"word\":\"w\",");
    typeKeywords(gbk("男装"));
    clickQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.requests().size() == 4; }));
    ASSERT_TRUE(waitForRows(1));
    EXPECT_TRUE(platform::shownMessages().empty());
}

}  // namespace
