// The keyword query run on real controls of the platform's window, against a report server on
// loopback that answers each keyword as the test wants it: which lines of the keyword box are sent,
// which rows come in, and the one box that ends the run. The text rules alone are in
// keyword_query_test.cpp; the run behind the main window's button, against the simulator, in
// tests/app/query_test.cpp.

#include "research/keyword_query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/native_controls.h"
#else
#include <QPlainTextEdit>

#include "platform/linux/widgets.h"
#endif

#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/window.h"
#include "research/query_run.h"
#include "research/shared_state.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_hosts.h"
#include "tests/support/wait.h"
#include "web/text.h"

namespace {

using platform::gbk;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Puts `text` into an edit box as the seller's typing would, with characters that code page 936
// lacks, which setControlText cannot carry.
void typeInto(platform::Control* box, const std::u16string& text) {
#ifdef _WIN32
    SetWindowTextW(platform::nativeHandle(box), reinterpret_cast<const wchar_t*>(text.c_str()));
#else
    QString plain = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    platform::widget<QPlainTextEdit>(box)->setPlainText(plain);
#endif
}

// How the report server answers a keyword.
enum class Answer {
    twoBidWords,  // a whole answer with the bid words keyword-1 and keyword-2
    noBidWord,    // a whole answer with an error text instead of bid words, as an expired session gets
    serverError,  // 500 and an error page
    cutShort,     // the two bid words, then the connection closes short of the Content-Length
    brokenChunks, // the two bid words in a chunk, then the connection closes before the last chunk
    held          // the two bid words, once the test lets the answer go
};

std::string bidWordsOf(const std::string& keywordUtf8) {
    std::string records;
    for (const char* n : {"1", "2"}) {
        records += std::string(records.empty() ? "" : ",") + "{\"word\":\"" + keywordUtf8 + "-" + n +
                   "\",\"impression\":\"10\",\"click\":\"2\",\"ctr\":\"292\",\"cvr\":\"150\","
                   "\"avgPrice\":\"87\",\"competition\":\"410\"}";
    }
    return "{\"code\":\"200\",\"result\":[" + records + "]}";
}

// The cells the list shows for a bid word of bidWordsOf.
platform::ListRow rowOf(const std::string& wordUtf8, int number) {
    return {std::to_string(number), gbk(wordUtf8), "10", "2", "2.92%", "1.5%", "0.87", "410"};
}

std::string answerFor(Answer kind, const std::string& keywordUtf8) {
    const std::string body = bidWordsOf(keywordUtf8);
    switch (kind) {
    case Answer::twoBidWords:
    case Answer::held:
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    case Answer::noBidWord: {
        const std::string error = "{\"code\":\"401\",\"msg\":\"invalid token\",\"result\":null}";
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(error.size()) + "\r\n\r\n" + error;
    }
    case Answer::serverError:
        return "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 9\r\n\r\nbad day.\n";
    case Answer::cutShort:
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() + 100) + "\r\n\r\n" + body;
    case Answer::brokenChunks: {
        char size[16];
        std::snprintf(size, sizeof size, "%zx", body.size());
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" + body +
               "\r\n";
    }
    }
    return {};
}

// The report on loopback: answers each keyword as `answers` says (twoBidWords when it names none) and
// records the keywords asked for, in UTF-8, in order. Its login info gives the token "tok" unless the
// test has taken the session away.
class ReportServer {
public:
    explicit ReportServer(std::map<std::string, Answer> answers)
        : answers_(std::move(answers)),
          server_([this](const std::string& request, testing_support::RawConnection& connection) {
              if (request.starts_with("GET /bpenv/getLoginUserInfo.htm")) {
                  std::lock_guard lock(mutex_);
                  ++loginInfoAsks_;
                  const std::string body = expired_ ? "{\"code\":\"401\",\"msg\":\"not logged in\"}"
                                                    : "{\"token\":\"tok\",\"nick\":\"seller\"}";
                  connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                  body);
                  return;
              }
              const std::string keyword = keywordOf(request);
              Answer kind = Answer::twoBidWords;
              if (auto it = answers_.find(keyword); it != answers_.end()) kind = it->second;
              {
                  std::unique_lock lock(mutex_);
                  asked_.push_back(keyword);
                  released_.wait(lock, [&] { return kind != Answer::held || released; });
              }
              connection.send(answerFor(kind, keyword));
          }) {}
    ~ReportServer() { release(); }

    std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    int loginInfoAsks() {
        std::lock_guard lock(mutex_);
        return loginInfoAsks_;
    }
    void expireSession() {
        std::lock_guard lock(mutex_);
        expired_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released = true;
        released_.notify_all();
    }

private:
    // The bidwordstr value of the request line, percent-decoded: the keyword's UTF-8.
    static std::string keywordOf(const std::string& request) {
        const std::string line = request.substr(0, request.find("\r\n"));
        const std::string value = web::textBetween(line, "bidwordstr=", "&");
        return web::urlDecode(value);
    }

    const std::map<std::string, Answer> answers_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool released = false;
    bool expired_ = false;
    int loginInfoAsks_ = 0;
    std::vector<std::string> asked_;
    testing_support::LoopbackServer server_;
};

std::vector<platform::ListControl::Column> eightColumns() {
    std::vector<platform::ListControl::Column> columns;
    for (const char* title : {"编号", "关键词", "展现指数", "点击指数", "点击率", "点击转化率", "市场均价", "竞争度"}) {
        columns.push_back({gbk(title), 100});
    }
    return columns;
}

// The controls a run reads besides the list, real ones of the platform's window.
platform::WindowLayout queryControls() {
    platform::WindowLayout window;
    window.name = "queryWindow";
    window.width = 400;
    window.height = 300;
    window.controls = {
        {.name = "keywordBox", .kind = platform::ControlKind::EditBox, .width = 280, .height = 120},
        {.name = "rangeCombo", .kind = platform::ControlKind::DropDown, .y = 130, .width = 104, .height = 20,
         .items = {gbk("昨天"), gbk("前天"), gbk("过去一周")}, .selected = 0},
        {.name = "delayCombo", .kind = platform::ControlKind::DropDown, .y = 160, .width = 104, .height = 20,
         .items = {gbk("无延时"), gbk("延时3秒"), gbk("延时5秒")}, .selected = 0},
        {.name = "queryButton", .kind = platform::ControlKind::Button, .y = 190, .width = 112, .height = 40,
         .caption = gbk("开始查询")},
        {.name = "progressBar", .kind = platform::ControlKind::ProgressBar, .y = 240, .width = 300, .height = 16},
        {.name = "statusLabel", .kind = platform::ControlKind::Label, .y = 260, .width = 400, .height = 24}};
    return window;
}

class KeywordQueryRun : public testing::Test {
protected:
    void SetUp() override {
        research::createLocks();
        research::MainControls& c = research::mainControls();
        c.keywordBox = window_.control("keywordBox");
        c.rangeCombo = window_.control("rangeCombo");
        c.delayCombo = window_.control("delayCombo");
        c.queryButton = window_.control("queryButton");
        c.progressBar = window_.control("progressBar");
        c.statusLabel = window_.control("statusLabel");
        c.resultList = &list_;
        research::sessionToken().set("tok");
        platform::clearShownMessages();
        // The report server answers from a raw socket, byte by byte as each case needs; TLS is the
        // subject of the transport's tests and of the runs against the simulator.
        testing_support::testHosts().platformScheme = "http://";
    }
    void TearDown() override {
        // A run a failed check left behind is stopped and waited for before its controls go.
        if (worker_.joinable()) {
            research::requestQueryStop();
            ended();
        }
        research::mainControls() = {};
        testing_support::testHosts().platformScheme = "https://";
    }

    // Runs a query on a worker, as the query button does, while this (the UI) thread serves its calls.
    static void runQuery() {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            research::runKeywordQuery();
            done = true;
        });
        EXPECT_TRUE(testing_support::waitFor([&] { return done.load(); }, 120000));
        worker.join();
    }

    // Starts a run as the query button does, on a worker; wait for its end with ended().
    void startQuery() {
        ASSERT_TRUE(research::beginQueryRun());
        done_ = false;
        worker_ = std::thread([this] {
            research::runKeywordQuery();
            done_ = true;
        });
    }
    bool ended() {
        const bool done = testing_support::waitFor([&] { return done_.load(); }, 120000);
        if (worker_.joinable()) worker_.join();
        return done;
    }
    std::string text(const char* control) { return platform::controlText(window_.control(control)); }

    platform::ListControl list_{eightColumns()};
    platform::Window window_{queryControls()};
    std::thread worker_;
    std::atomic<bool> done_{false};
};

// Lines that code page 936 cannot hold are not sent; a keyword whose request failed or whose answer
// did not come back whole adds nothing, even where the part that came held bid words; one box at the
// end names every keyword of those kinds and those whose whole answer held no bid word.
TEST_F(KeywordQueryRun, OneBoxAtTheEndNamesEveryKeywordThatBroughtNoRows) {
    ReportServer server({{"500", Answer::serverError},
                         {"无词", Answer::noBidWord},
                         {"", Answer::noBidWord},
                         {"断开", Answer::cutShort}});
    testing_support::testHosts().backendHost = server.host();
    typeInto(window_.control("keywordBox"),
             u"男装\r\n❤爱心\r\n500\r\n无词\r\n한국어\r\n断开\r\n\r\n 𠮷野家\t\r\n \r\n\u3000ab\r\n");
    platform::queueMessageAnswer(platform::Answer::Ok);
    runQuery();

    // Lines left empty without their end blanks are not sent, nor named.
    EXPECT_THAT(server.asked(), ElementsAre("男装", "500", "无词", "断开", "ab"));
    EXPECT_THAT(list_.snapshot(),
                ElementsAre(rowOf("男装-1", 1), rowOf("男装-2", 2), rowOf("ab-1", 3), rowOf("ab-2", 4)));
    const std::u16string expected =
        u"以下关键词查询失败，未加入列表，请重新查询：\r\n500\r\n断开\r\n"
        u"\r\n"
        u"以下关键词含有无法识别的字符，未查询：\r\n❤爱心\r\n한국어\r\n𠮷野家\r\n"
        u"\r\n"
        u"以下关键词没有查到竞价词（若全都如此，请重新登录后再查）：\r\n无词";
    EXPECT_THAT(platform::shownMessagesUtf16(), ElementsAre(expected));
}

// Every way an answer can break off makes a failed keyword, whose rows, read from the part that came,
// would look complete.
class AnswerBreakingOff : public KeywordQueryRun, public testing::WithParamInterface<Answer> {};

TEST_P(AnswerBreakingOff, IsAFailedKeywordThatAddsNothing) {
    ReportServer server({{"断开", GetParam()}});
    testing_support::testHosts().backendHost = server.host();
    typeInto(window_.control("keywordBox"), u"断开\r\nab");
    platform::queueMessageAnswer(platform::Answer::Ok);
    runQuery();
    EXPECT_THAT(server.asked(), ElementsAre("断开", "ab"));
    EXPECT_THAT(list_.snapshot(), ElementsAre(rowOf("ab-1", 1), rowOf("ab-2", 2)));
    EXPECT_THAT(platform::shownMessagesUtf16(),
                ElementsAre(research::endOfRunMessage({.failed = {gbk("断开")}})));
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerBreakingOff, testing::Values(Answer::cutShort, Answer::brokenChunks),
                         [](const testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param == Answer::cutShort ? "CutShort" : "BrokenChunks");
                         });

// A run where every keyword brought rows shows no box; lines of blanks are no keywords.
TEST_F(KeywordQueryRun, NothingToNameShowsNoBox) {
    ReportServer server({{"", Answer::noBidWord}});
    testing_support::testHosts().backendHost = server.host();
    typeInto(window_.control("keywordBox"), u"男装\r\n\r\n \r\n\u3000\r\n?");
    runQuery();
    EXPECT_THAT(server.asked(), ElementsAre("男装", "?"));
    EXPECT_EQ(list_.rowCount(), 4);
    EXPECT_THAT(platform::shownMessagesUtf16(), ElementsAre());
}

// The bar and the status line follow the keywords sent, one step per keyword's answer, and tell the
// end with the rows the run added; the button stops the run while it runs.
TEST_F(KeywordQueryRun, ShowsTheKeywordsHandledAndTheEnd) {
    ReportServer server({{"held", Answer::held}, {"无词", Answer::noBidWord}});
    testing_support::testHosts().backendHost = server.host();
    typeInto(window_.control("keywordBox"), u"男装\r\n❤爱心\r\nheld\r\n无词\r\nab");
    platform::queueMessageAnswer(platform::Answer::Ok);
    startQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.asked().size() == 2; }));
    EXPECT_EQ(text("queryButton"), gbk("停止查询"));
    EXPECT_EQ(text("statusLabel"), gbk("正在查询：1/4"));
    EXPECT_EQ(platform::progressMaximum(window_.control("progressBar")), 4);
    EXPECT_EQ(platform::progressPosition(window_.control("progressBar")), 1);
    server.release();
    ASSERT_TRUE(ended());
    EXPECT_EQ(text("statusLabel"), gbk("查询完毕：4 个关键词，加入 6 行"));
    EXPECT_EQ(platform::progressMaximum(window_.control("progressBar")), 4);
    EXPECT_EQ(platform::progressPosition(window_.control("progressBar")), 4);
    EXPECT_EQ(text("queryButton"), gbk("开始查询"));
    EXPECT_TRUE(platform::controlEnabled(window_.control("queryButton")));

    // Nothing to send: an empty bar, not a busy one.
    typeInto(window_.control("keywordBox"), u"❤爱心");
    platform::queueMessageAnswer(platform::Answer::Ok);
    startQuery();
    ASSERT_TRUE(ended());
    EXPECT_EQ(text("statusLabel"), gbk("查询完毕：0 个关键词，加入 0 行"));
    EXPECT_EQ(platform::progressMaximum(window_.control("progressBar")), 1);
    EXPECT_EQ(platform::progressPosition(window_.control("progressBar")), 0);
}

// A stop gives up the request under way, whose answer adds nothing, sends no further request, and the
// box names every keyword not sent. No second run can begin beside the first.
TEST_F(KeywordQueryRun, AStopSendsNothingMoreAndNamesTheKeywordsNotSent) {
    ReportServer server({{"held", Answer::held}});
    testing_support::testHosts().backendHost = server.host();
    typeInto(window_.control("keywordBox"), u"男装\r\nheld\r\nab\r\n❤爱心\r\n连衣裙");
    platform::queueMessageAnswer(platform::Answer::Ok);
    startQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return server.asked().size() == 2; }));
    EXPECT_FALSE(research::beginQueryRun());
    // The worker's end waits for this (the UI) thread, so the stopping state is seen here whole.
    const auto stopped = std::chrono::steady_clock::now();
    research::requestQueryStop();
    EXPECT_EQ(text("queryButton"), gbk("正在停止…"));
    EXPECT_FALSE(platform::controlEnabled(window_.control("queryButton")));
    ASSERT_TRUE(ended());
    // Given up at once, not when the transport's time-out (30 s) ends the wait for the held answer.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
    server.release();

    EXPECT_EQ(text("queryButton"), gbk("开始查询"));
    EXPECT_TRUE(platform::controlEnabled(window_.control("queryButton")));
    EXPECT_EQ(text("statusLabel"), gbk("查询已停止：1/4 个关键词，加入 2 行"));
    const std::u16string expected =
        u"以下关键词含有无法识别的字符，未查询：\r\n❤爱心\r\n"
        u"\r\n"
        u"以下关键词未查询（查询已停止）：\r\nheld\r\nab\r\n连衣裙";
    EXPECT_THAT(platform::shownMessagesUtf16(), ElementsAre(expected));
    // The next run, from the button's state again, is the first request after the stop.
    typeInto(window_.control("keywordBox"), u"ab");
    startQuery();
    ASSERT_TRUE(ended());
    EXPECT_THAT(server.asked(), ElementsAre("男装", "held", "ab"));
    EXPECT_THAT(list_.snapshot(),
                ElementsAre(rowOf("男装-1", 1), rowOf("男装-2", 2), rowOf("ab-1", 3), rowOf("ab-2", 4)));
}

// A stop during the wait after a keyword ends the run without waiting the rest of it (5 s).
TEST_F(KeywordQueryRun, AStopCutsTheWaitShort) {
    ReportServer server({});
    testing_support::testHosts().backendHost = server.host();
    platform::setComboIndex(window_.control("delayCombo"), 2);
    typeInto(window_.control("keywordBox"), u"男装\r\nab");
    platform::queueMessageAnswer(platform::Answer::Ok);
    startQuery();
    ASSERT_TRUE(testing_support::waitFor([&] { return text("statusLabel") == gbk("正在查询：1/2"); }));
    const auto stopped = std::chrono::steady_clock::now();
    research::requestQueryStop();
    ASSERT_TRUE(ended());
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(4));
    EXPECT_THAT(server.asked(), ElementsAre("男装"));
    EXPECT_THAT(platform::shownMessagesUtf16(),
                ElementsAre(research::endOfRunMessage({.stopped = {gbk("ab")}})));
}

// A whole answer without a bid word asks the login info once: without a token the session has
// expired, and the run sends nothing more; with one the keyword is one without bid words and the run
// goes on. The token in use stays either way.
TEST_F(KeywordQueryRun, AnExpiredLoginEndsTheRun) {
    for (const bool expired : {true, false}) {
        ReportServer server({{"无词", Answer::noBidWord}});
        testing_support::testHosts().backendHost = server.host();
        if (expired) server.expireSession();
        typeInto(window_.control("keywordBox"), u"男装\r\n无词\r\nab");
        platform::clearShownMessages();
        platform::queueMessageAnswer(platform::Answer::Ok);
        list_.deleteRows({0, 1, 2, 3});
        startQuery();
        ASSERT_TRUE(ended());
        EXPECT_EQ(server.loginInfoAsks(), 1) << expired;
        EXPECT_EQ(research::sessionToken().get(), "tok");
        if (expired) {
            EXPECT_THAT(server.asked(), ElementsAre("男装", "无词"));
            EXPECT_EQ(list_.rowCount(), 2);
            const std::u16string expected = u"登录已过期，以下关键词未查询，请重新登录后再查：\r\n无词\r\nab";
            EXPECT_THAT(platform::shownMessagesUtf16(), ElementsAre(expected));
            EXPECT_EQ(text("statusLabel"), gbk("查询已停止：1/3 个关键词，加入 2 行"));
        } else {
            EXPECT_THAT(server.asked(), ElementsAre("男装", "无词", "ab"));
            EXPECT_EQ(list_.rowCount(), 4);
            EXPECT_THAT(platform::shownMessagesUtf16(),
                        ElementsAre(research::endOfRunMessage({.withoutBidWords = {gbk("无词")}})));
        }
    }
}

}  // namespace
