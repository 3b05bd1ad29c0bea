// The simulator's contract over real HTTP: a quorvik-sim process per case (or per suite), talked to
// with cpp-httplib's client.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <QStringDecoder>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "sim/accounts.h"
#include "sim/report.h"
#include "tests/support/sim_process.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Every report request goes to this path. postReport appends the bidwordstr and theDate query to
// it, and the refusal cases build their own query onto it, including the GET case.
constexpr const char* kReportPath = "/report/getRelatedBidwordList.htm";
// Login and report bodies are sent with this content type. The refusal cases show that the same
// good body declared as text/plain is answered with code 400.
constexpr const char* kForm = "application/x-www-form-urlencoded";
// The referer the program sends with every report request.
constexpr const char* kReferer =
    "%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D%25E7%2594%25B7%25E8%25A3%2585%26tab%3Dtabs-category%26start%"
    "3D%26end%3D";
// postReport passes this text on as it stands, so the simulator receives the escapes. ReportAnswer
// checks find the same escaped bytes inside the marks of every other word.
constexpr const char* kMenswear = "%E7%94%B7%E8%A3%85";  // 男装, every byte escaped as the program does

// Converts to code page 936 bytes through the platform helper, so counter and notice answers,
// which come back in GBK, compare byte for byte with these expectations.
std::string gbk(std::u16string_view text) {
    return platform::fromUtf16(text, 936);
}

// Runs the whole text through Qt's UTF-8 decoder only to read its error flag afterwards; the
// decoded string itself is thrown away.
bool isUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// What the program makes of the word key: occurrences of word":" in any ASCII case.
size_t wordKeys(std::string text) {
    // Each byte goes to tolower as an unsigned char, so bytes of 0x80 and up are valid arguments;
    // only ASCII letters change, and a key such as "WORD":" counts too.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t n = 0;
    // Each match is counted, and the next search starts one byte past it; a report of 20 records
    // gives 20.
    for (size_t at = text.find("word\":\""); at != std::string::npos; at = text.find("word\":\"", at + 1))
        ++n;
    return n;
}

// Collects every Set-Cookie value in the order the response headers hold them. An empty vector is
// how the tests show an answer set no cookie.
std::vector<std::string> setCookies(const httplib::Result& res) {
    std::vector<std::string> lines;
    auto [first, last] = res->headers.equal_range("Set-Cookie");
    for (auto it = first; it != last; ++it) lines.push_back(it->second);
    return lines;
}

// Gives the text before the first ';', the name=value pair. A line with no ';' comes back whole,
// because substr stops at the end.
std::string firstPair(const std::string& line) {
    return line.substr(0, line.find(';'));
}

// The cookie text a browser would send back: the first pair of every Set-Cookie line.
std::string cookieText(const std::vector<std::string>& lines, bool withHttpOnly = true) {
    std::string text;
    for (const std::string& line : lines) {
        // Leaving out HttpOnly lines gives only the cookies a page script could see; the
        // long-cookies case uses this to show that even they pass 3,000 bytes.
        if (!withHttpOnly && line.find("; HttpOnly") != std::string::npos) continue;
        // Pairs are joined with "; ", so the lines "a=1; Path=/" and "b=2; Secure" give "a=1;
        // b=2".
        if (!text.empty()) text += "; ";
        text += firstPair(line);
    }
    return text;
}

// The value runs from just past the first "name=" to the next ';' or to the end. For "cookie2=ab;
// t=1" and "cookie2", at becomes 8 and the value is "ab". It is "" when the name does not occur.
std::string valueIn(const std::string& cookies, const std::string& name) {
    size_t at = cookies.find(name + "=");
    if (at == std::string::npos) return "";
    at += name.size() + 1;
    return cookies.substr(at, cookies.find(';', at) - at);
}

// The cookies are the text sent back in the Cookie header. The token is worked out locally from
// the session cookie by sim::tokenForSession, not read from an answer, so the tests can compare it
// with what the simulator serves.
struct Session {
    std::string cookies;
    std::string token;
};

// params_to_query_str percent-escapes both fields, so a UTF-8 user name reaches the server as
// escaped bytes in an url-encoded form.
httplib::Result logIn(httplib::Client& client, const std::string& user, const std::string& password) {
    httplib::Params form{{"username", user}, {"password", password}};
    return client.Post("/login", {}, httplib::detail::params_to_query_str(form), kForm);
}

// Logs in with the demo account, as the browser and then the program do.
Session openSession(httplib::Client& client) {
    httplib::Result login = logIn(client, std::string(sim::kDemoUser), std::string(sim::kDemoPassword));
    // If the request gets no answer, the session is empty: no cookies and no token. Requests made
    // with it then fail the simulator's session checks.
    if (!login) return {};
    Session session{cookieText(setCookies(login)), ""};
    // The token depends only on the value of the session cookie, so two logins with different
    // cookie values get different tokens.
    session.token = sim::tokenForSession(valueIn(session.cookies, std::string(sim::kSessionCookie)));
    return session;
}

// sla has to stay the first field. The "no sla" and "sla=html" cases cut the body at its first '&'
// to drop or replace it.
std::string reportBody(const std::string& token) {
    return "sla=json&isAjaxRequest=true&token=" + token + "&_referer=" + kReferer;
}

httplib::Result postReport(httplib::Client& client, const Session& session, const std::string& keyword,
                           const std::string& date) {
    // Neither the keyword nor the date is escaped here. Callers pass them already percent-escaped,
    // or deliberately malformed.
    std::string path = std::string(kReportPath) + "?bidwordstr=" + keyword + "&theDate=" + date;
    return client.Post(path, {{"Cookie", session.cookies}}, reportBody(session.token), kForm);
}

// The answer as the program reads it: percent escapes decoded, the keyword marks taken out.
std::vector<std::string> wordsIn(const std::string& answer) {
    // The false argument keeps '+' as it is instead of turning it into a blank. Only percent
    // escapes are decoded.
    std::string decoded = httplib::detail::decode_url(answer, false);
    std::vector<std::string> words;
    for (size_t at = decoded.find("\"word\":\""); at != std::string::npos;
         at = decoded.find("\"word\":\"", at)) {
        // The key "word":" is 8 bytes long. The next search starts from the word's first byte,
        // which lies past the key just found.
        at += 8;
        // The word ends at the first `",` after it. A word holding `",` itself would be cut there.
        std::string word = decoded.substr(at, decoded.find("\",", at) - at);
        // Every repeat of both marks is removed; `<\/b>` is the closing tag with its slash escaped
        // as JSON writes it. For example, "<b>男装<\/b>新款" becomes "男装新款".
        for (const std::string mark : {"<b>", "<\\/b>"})
            for (size_t m = word.find(mark); m != std::string::npos; m = word.find(mark))
                word.erase(m, mark.size());
        words.push_back(word);
    }
    return words;
}

// One simulator process, started with 20 records, serves the whole suite. Each test opens its own
// client, so sessions from one test stay in the process but are never reused.
class SimulatorTest : public testing::Test {
  protected:
    // The process lives from the first test of the suite to the last. Tests that need other
    // options start their own process instead.
    static void SetUpTestSuite() { sim_ = new testing_support::SimProcess({"--records", "20"}); }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    // Stops each test early when the suite's process is not running, and reports the program path
    // set in the environment.
    void SetUp() override { ASSERT_TRUE(sim_->running()) << "QUORVIK_SIM=" << std::getenv("QUORVIK_SIM"); }

    // A fresh plain-HTTP client on each call, pointed at the suite process's port.
    httplib::Client client() const { return httplib::Client("127.0.0.1", sim_->port()); }

    static testing_support::SimProcess* sim_;
};

// Stays null until SetUpTestSuite runs and again after TearDownTestSuite.
testing_support::SimProcess* SimulatorTest::sim_ = nullptr;

TEST_F(SimulatorTest, HomeWithoutSessionIsTheChineseLoginForm) {
    httplib::Client c = client();
    httplib::Result res = c.Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Each of these parts must appear: the UTF-8 charset, the form and its fields, and the demo
    // account's name and password shown on the page.
    for (const char* part : {"<meta charset=\"utf-8\">", "id=\"loginForm\"", "id=\"username\"",
                             "id=\"password\"", "id=\"submit\"", "演示卖家", "demo123", "登录"})
        EXPECT_THAT(res->body, HasSubstr(part));
    EXPECT_THAT(res->body, Not(HasSubstr("loginError")));
    // A visit without a session must not start one.
    EXPECT_TRUE(setCookies(res).empty());
}

TEST_F(SimulatorTest, WrongAccountShowsTheFormAgainWithAnError) {
    httplib::Client c = client();
    // Wrong password, unknown user, and both empty. Each must show the form again with the error
    // element and set no cookie.
    for (auto [user, password] :
         {std::pair{"演示卖家", "wrong"}, std::pair{"someone", "demo123"}, std::pair{"", ""}}) {
        httplib::Result res = logIn(c, user, password);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_THAT(res->body, HasSubstr("id=\"loginError\""));
        EXPECT_THAT(res->body, HasSubstr("id=\"loginForm\""));
        EXPECT_TRUE(setCookies(res).empty());
    }
}

TEST_F(SimulatorTest, LoginRedirectsHomeWithTheSessionCookies) {
    httplib::Client c = client();
    httplib::Result res = logIn(c, "演示卖家", "demo123");
    ASSERT_TRUE(res);
    // A good login redirects to the home page rather than answering with a page.
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "/");
    std::vector<std::string> lines = setCookies(res);
    auto named = [&](std::string_view name) {
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.starts_with(std::string(name) + "="); });
        return it == lines.end() ? std::string() : *it;
    };
    // The session cookie carries 32 lowercase hex digits and is both Secure and HttpOnly.
    EXPECT_THAT(named(sim::kSessionCookie), testing::MatchesRegex("cookie2=[0-9a-f]{32}; Path=/; Secure; HttpOnly"));
    // The cookie named by kDeletedCookie comes with the literal value "deleted".
    EXPECT_EQ(firstPair(named(sim::kDeletedCookie)), "unb=deleted");
    // The value of this cookie holds a blank between two runs of characters.
    // LoginInfoGivesTheTokenOnlyForAKnownSession shows the session still works once blanks are
    // stripped.
    EXPECT_THAT(firstPair(named(sim::kSpacedCookie)),
                testing::MatchesRegex("sgcookie=[0-9a-zA-Z]+ [0-9a-z]+"));
    size_t plain = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("HttpOnly") == std::string::npos;
    });
    // At least five cookies must be visible to a page script.
    EXPECT_GE(plain, 5u);
    EXPECT_LT(cookieText(lines).size(), 2999u);  // fits the program's cookie buffer without --long-cookies

    // Sending the first pairs back turns the home page into the logged-in page that names the
    // seller.
    httplib::Result home = c.Get("/", {{"Cookie", cookieText(lines)}});
    ASSERT_TRUE(home);
    EXPECT_THAT(home->body, HasSubstr("<span id=\"sellerName\">演示卖家</span>"));
    EXPECT_THAT(home->body, Not(HasSubstr("loginForm")));
}

// The platform's pages come over HTTPS too, with a certificate for 127.0.0.1 that only the build's
// own authority vouches for; every cookie of a login is Secure.
TEST_F(SimulatorTest, ServesHttpsWithTheBuildsCertificate) {
    // This client trusts only the authority in the build's CA file and checks the server's
    // certificate against it.
    httplib::SSLClient trusting("127.0.0.1", sim_->httpsPort());
    trusting.set_ca_cert_path(QUORVIK_SIM_CA_FILE);
    trusting.enable_server_certificate_verification(true);
    // The same demo login as a hand-written url-encoded body.
    httplib::Result res = trusting.Post("/login", "username=%E6%BC%94%E7%A4%BA%E5%8D%96%E5%AE%B6&password=demo123",
                                        "application/x-www-form-urlencoded");
    // On failure the message shows cpp-httplib's error name.
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 302);
    const std::vector<std::string> lines = setCookies(res);
    ASSERT_GE(lines.size(), 5u);
    // Over HTTPS every login cookie must carry the Secure attribute.
    for (const std::string& line : lines) EXPECT_THAT(line, HasSubstr("; Secure")) << line;

    httplib::SSLClient systemRootsOnly("127.0.0.1", sim_->httpsPort());
    systemRootsOnly.enable_server_certificate_verification(true);
    // Without the build's CA file the handshake fails, so the request yields no result.
    EXPECT_FALSE(systemRootsOnly.Get("/"));
}

TEST_F(SimulatorTest, EveryLoginIsANewSession) {
    httplib::Client c = client();
    Session a = openSession(c), b = openSession(c);
    // Two logins in a row must differ in both the session cookie value and the token derived from
    // it.
    EXPECT_NE(valueIn(a.cookies, "cookie2"), valueIn(b.cookies, "cookie2"));
    EXPECT_NE(a.token, b.token);
}

TEST_F(SimulatorTest, LoginInfoGivesTheTokenOnlyForAKnownSession) {
    httplib::Client c = client();
    Session session = openSession(c);
    // The program reads the cookies with their blanks removed; the session must survive that.
    std::string merged = session.cookies;
    // Removes every blank, including those between pairs and the one inside the spaced cookie's
    // value.
    merged.erase(std::remove(merged.begin(), merged.end(), ' '), merged.end());
    struct Case {
        const char* name;
        std::string cookies;
        bool token;
    } cases[] = {
        {"as the browser sends them", session.cookies, true},
        {"without blanks", merged, true},
        {"the session cookie alone", "cookie2=" + valueIn(session.cookies, "cookie2"), true},
        {"no cookies", "", false},
        {"an unknown session", "cookie2=0123456789abcdef0123456789abcdef; t=1", false},
        {"other cookies only", "t=1; cna=2", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        httplib::Headers headers;
        // The "no cookies" case sends no Cookie header at all rather than an empty one.
        if (!k.cookies.empty()) headers.emplace("Cookie", k.cookies);
        httplib::Result res = c.Get("/bpenv/getLoginUserInfo.htm", headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // The `","` after the token shows it is not the last field; the TokenLast fault changes
        // exactly this.
        if (k.token) {
            EXPECT_THAT(res->body, HasSubstr("\"token\":\"" + session.token + "\",\""));
        } else {
            EXPECT_THAT(res->body, Not(HasSubstr("token")));
            // A refused session still gets status 200; the refusal is the 401 code inside the
            // body.
            EXPECT_THAT(res->body, HasSubstr("\"code\":\"401\""));
        }
    }
}

TEST_F(SimulatorTest, ReportAnswersDeterministicallyAndRotatesACookie) {
    httplib::Client c = client();
    Session session = openSession(c);
    // The same keyword, date and session twice, to show the body depends only on these.
    httplib::Result first = postReport(c, session, kMenswear, "2024-3-9");
    httplib::Result second = postReport(c, session, kMenswear, "2024-3-9");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, second->body);
    // A count of 20 matches the suite's --records option, so the generator yields the same records
    // the server used.
    std::vector<sim::BidRecord> records = sim::recordsFor("男装", "2024-3-9", 20);
    // Byte equality with the one-line layout fixes field order, marks and escaping in one check.
    EXPECT_EQ(first->body, sim::reportAnswer("男装", records, sim::ReportLayout::oneLine));
    EXPECT_EQ(wordKeys(first->body), 20u);
    for (const char* key : {"\"impression\":\"", "\"click\":\"", "\"ctr\":\"", "\"cvr\":\"",
                            "\"avgPrice\":\"", "\"competition\":\""})
        EXPECT_THAT(first->body, HasSubstr(key));
    // The first word is the keyword itself, marked, in plain UTF-8. The next check finds the
    // keyword percent-escaped inside another word's marks.
    EXPECT_THAT(first->body, HasSubstr("\"word\":\"<b>男装<\\/b>\","));
    EXPECT_THAT(first->body, HasSubstr("<b>%E7%94%B7%E8%A3%85<\\/b>"));

    std::vector<std::string> a = setCookies(first), b = setCookies(second);
    // Each report answer sets exactly one cookie, named isg, with a new value each time.
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(a[0].starts_with("isg="));
    EXPECT_NE(firstPair(a[0]), firstPair(b[0]));
    // A merged cookie text with the rotated value still carries the session.
    Session rotated{firstPair(a[0]) + "; " + session.cookies, session.token};
    // Twenty word keys show the report was served, not refused.
    EXPECT_EQ(wordKeys(postReport(c, rotated, kMenswear, "2024-3-9")->body), 20u);
}

TEST_F(SimulatorTest, ReportWithoutRelatedWordsIsAnEmptyList) {
    httplib::Client c = client();
    Session session = openSession(c);
    for (const char* keyword : {"", "%E6%97%A0%E7%BB%93%E6%9E%9C%61"}) {  // "" and 无结果a
        httplib::Result res = postReport(c, session, keyword, "2024-3-9");
        ASSERT_TRUE(res);
        // The exact body of an empty result: code 200, an empty message and an empty array.
        EXPECT_EQ(res->body, "{\"code\":\"200\",\"msg\":\"\",\"result\":[]}");
        // The cookie is rotated even when there are no words.
        EXPECT_EQ(setCookies(res).size(), 1u);
    }
}

TEST_F(SimulatorTest, ReportRefusesAnInvalidRequestWithoutAnyWordKey) {
    httplib::Client c = client();
    Session session = openSession(c);
    // The query ends in an eight-character date, so cutting eight bytes, as the "empty theDate"
    // case does, leaves theDate= with no value.
    std::string query = std::string("?bidwordstr=") + kMenswear + "&theDate=2024-3-9";
    // The "no sla" case takes this body past its first '&', which drops exactly "sla=json&".
    std::string good = reportBody(session.token);
    struct Case {
        const char* name;
        std::string method;
        std::string cookies;
        std::string query;
        std::string body;
        std::string contentType;
        const char* code;
    } cases[] = {
        {"GET", "GET", session.cookies, query, "", kForm, "405"},
        {"no cookies", "POST", "", query, good, kForm, "401"},
        {"unknown session", "POST", "cookie2=00000000000000000000000000000000", query, good, kForm, "401"},
        {"wrong token", "POST", session.cookies, query, reportBody("abc"), kForm, "403"},
        {"empty token", "POST", session.cookies, query, reportBody(""), kForm, "403"},
        {"another session's token", "POST", session.cookies, query, reportBody(openSession(c).token), kForm,
         "403"},
        {"no sla", "POST", session.cookies, query, good.substr(good.find('&') + 1), kForm, "400"},
        {"sla=html", "POST", session.cookies, query, "sla=html" + good.substr(good.find('&')), kForm, "400"},
        {"no isAjaxRequest", "POST", session.cookies, query,
         "sla=json&token=" + session.token + "&_referer=" + kReferer, kForm, "400"},
        {"no _referer", "POST", session.cookies, query, "sla=json&isAjaxRequest=true&token=" + session.token,
         kForm, "400"},
        {"form fields in the query", "POST", session.cookies, query + "&" + good, "", kForm, "400"},
        {"body not declared a form", "POST", session.cookies, query, good, "text/plain", "400"},
        {"no theDate", "POST", session.cookies, std::string("?bidwordstr=") + kMenswear, good, kForm, "400"},
        {"empty theDate", "POST", session.cookies, query.substr(0, query.size() - 8), good, kForm, "400"},
        {"leading zeros", "POST", session.cookies,
         std::string("?bidwordstr=") + kMenswear + "&theDate=2024-03-09", good, kForm, "400"},
        {"no such day", "POST", session.cookies,
         std::string("?bidwordstr=") + kMenswear + "&theDate=2017-2-29", good, kForm, "400"},
        {"no bidwordstr", "POST", session.cookies, "?theDate=2024-3-9", good, kForm, "400"},
        {"keyword not UTF-8 (GBK 你)", "POST", session.cookies, "?bidwordstr=%C4%E3&theDate=2024-3-9", good,
         kForm, "400"},
    };
    // Every refusal must carry no word key, its own code in the body, and no cookie; rotation
    // happens only on a served report.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        httplib::Headers headers;
        if (!k.cookies.empty()) headers.emplace("Cookie", k.cookies);
        // Adding a std::string to the const char* path builds the full path with its query.
        std::string path = kReportPath + k.query;
        httplib::Result res =
            k.method == "GET" ? c.Get(path, headers) : c.Post(path, headers, k.body, k.contentType);
        ASSERT_TRUE(res);
        EXPECT_EQ(wordKeys(res->body), 0u) << res->body;
        EXPECT_THAT(res->body, HasSubstr(std::string("\"code\":\"") + k.code + "\""));
        EXPECT_TRUE(setCookies(res).empty());
    }
}

TEST_F(SimulatorTest, CounterCountsItsOwnRequestsInGbk) {
    httplib::Client c = client();
    // Returns the body, or the marker "no answer" when the request got no response.
    auto counts = [&](const std::string& query) {
        httplib::Result res = c.Get("/count1/count.asp" + query);
        return res ? res->body : std::string("no answer");
    };
    // The id, sx and ys values of the program's own counter request. The requests in the loop each
    // change one of them: all empty, empty id, another sx, no ys.
    std::string good = "?id=demo&sx=1&ys=43";
    std::string first = counts(good);
    // Requests that are not the program's are not counted.
    for (const char* bad : {"", "?id=&sx=1&ys=43", "?id=demo&sx=2&ys=43", "?id=demo&sx=1"})
        EXPECT_THAT(counts(bad), Not(HasSubstr(gbk(u"访问："))));
    std::string second = counts(good);
    // Reads the number after a label up to the next '&'. "今天访问：12&" gives 12. A missing label
    // gives -1, which the first check below rejects.
    auto between = [](const std::string& text, const std::string& left) {
        size_t at = text.find(left);
        if (at == std::string::npos) return -1;
        at += left.size();
        return std::atoi(text.substr(at, text.find('&', at) - at).c_str());
    };
    std::string today = gbk(u"今天访问："), total = gbk(u"累计访问：");
    ASSERT_GT(between(first, today), 0) << first;
    // Both counts rise by exactly one between the two good requests, so none of the four bad
    // requests in between was counted.
    EXPECT_EQ(between(second, today), between(first, today) + 1);
    EXPECT_EQ(between(second, total), between(first, total) + 1);
    // The labels come back GBK-encoded, and their bytes are not valid UTF-8.
    EXPECT_FALSE(isUtf8(second));  // GBK, not UTF-8
}

TEST_F(SimulatorTest, NoticeSaysNoUpdateByDefault) {
    httplib::Client c = client();
    httplib::Result res = c.Get("/ruanjian/kz.html");
    ASSERT_TRUE(res);
    // The default notice offers no update (gx=0) and points tz at the simulator's own host.
    EXPECT_EQ(res->body, "gx=0&tz=http://" + sim_->host() + "/&");
}

TEST_F(SimulatorTest, UnknownPathsAreNotFound) {
    httplib::Client c = client();
    httplib::Result res = c.Get("/nothing-here");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

// The options that change an answer: each starts its own simulator.
TEST(SimulatorOptions, ChosenAnswersAndLayouts) {
    {
        // The counter answers with the given text, converted to GBK.
        testing_support::SimProcess sim({"--counter-text", "今天访问：12&累计访问：3456&"});
        httplib::Client c("127.0.0.1", sim.port());
        httplib::Result res = c.Get("/count1/count.asp?id=demo&sx=1&ys=43");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, gbk(u"今天访问：12&累计访问：3456&"));
    }
    {
        testing_support::SimProcess sim({"--update-url", "http://example.invalid/new.exe"});
        httplib::Client c("127.0.0.1", sim.port());
        // An update URL switches gx to 1 and puts the URL in tz.
        EXPECT_EQ(c.Get("/ruanjian/kz.html")->body, "gx=1&tz=http://example.invalid/new.exe&");
    }
    {
        testing_support::SimProcess sim({"--notice-text", "GX=1&tz=地址&"});
        httplib::Client c("127.0.0.1", sim.port());
        // A notice text replaces the whole answer as given, its upper-case key included, converted
        // to GBK.
        EXPECT_EQ(c.Get("/ruanjian/kz.html")->body, gbk(u"GX=1&tz=地址&"));
    }
    {
        // Seven records laid out one per line; the check below expects eight line breaks in the
        // body.
        testing_support::SimProcess sim({"--records", "7", "--record-lines"});
        httplib::Client c("127.0.0.1", sim.port());
        Session session = openSession(c);
        httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, sim::reportAnswer("男装", sim::recordsFor("男装", "2024-3-9", 7),
                                               sim::ReportLayout::linePerRecord));
        EXPECT_EQ(std::count(res->body.begin(), res->body.end(), '\n'), 8);
    }
    {
        testing_support::SimProcess sim({"--long-cookies"});
        httplib::Client c("127.0.0.1", sim.port());
        httplib::Result res = logIn(c, "演示卖家", "demo123");
        ASSERT_TRUE(res);
        // Even without the HttpOnly cookie the browser's text no longer fits 3,000 bytes.
        EXPECT_GT(cookieText(setCookies(res), false).size(), 3000u);
    }
    {
        testing_support::SimProcess sim({"--latency-ms", "50"});
        httplib::Client c("127.0.0.1", sim.port());
        httplib::Result res = c.Get("/ruanjian/kz.html");
        ASSERT_TRUE(res);
        // With the latency option the notice still arrives whole within the client's default
        // timeouts.
        EXPECT_THAT(res->body, testing::StartsWith("gx=0&"));
    }
}

// A Set-Cookie line without its value: the name and the attributes.
std::string withoutValue(const std::string& line) {
    // For "cookie2=ab; Path=/", the result is "cookie2=; Path=/". A line without ';' gives just
    // "name=", because min clamps npos to the line's size.
    size_t eq = line.find('='), end = line.find(';');
    return line.substr(0, eq + 1) + line.substr(std::min(end, line.size()));
}

TEST(SimulatorOptions, LoginOnHomePageSetsTheCookiesOfTheLoginForm) {
    // The same checks run with and without long cookies; the trace names the option that differs.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--login-on-home-page"}, {"--login-on-home-page", "--long-cookies"}}) {
        SCOPED_TRACE(args.back());
        testing_support::SimProcess sim(args);
        httplib::Client c("127.0.0.1", sim.port());
        httplib::Result home = c.Get("/");
        ASSERT_TRUE(home);
        EXPECT_EQ(home->status, 200);
        EXPECT_THAT(home->body, HasSubstr("<span id=\"sellerName\">演示卖家</span>"));
        std::vector<std::string> lines = setCookies(home);
        httplib::Result form = logIn(c, "演示卖家", "demo123");
        ASSERT_TRUE(form);
        std::vector<std::string> expected = setCookies(form);
        // The home page sets the same cookies in the same order, with the same attributes, as a
        // form login does. Only the values may differ.
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(withoutValue(lines[i]), withoutValue(expected[i]));
        EXPECT_NE(lines, expected);  // a session of its own

        // The session is built from the home page's cookies alone, with no form login.
        Session session{cookieText(lines), ""};
        session.token = sim::tokenForSession(valueIn(session.cookies, std::string(sim::kSessionCookie)));
        httplib::Result info = c.Get("/bpenv/getLoginUserInfo.htm", {{"Cookie", session.cookies}});
        ASSERT_TRUE(info);
        EXPECT_THAT(info->body, HasSubstr("\"token\":\"" + session.token + "\",\""));
        httplib::Result report = postReport(c, session, kMenswear, "2024-3-9");
        ASSERT_TRUE(report);
        // Without --records the report has kDefaultRecords words.
        EXPECT_EQ(wordsIn(report->body).size(), size_t{sim::kDefaultRecords});

        // Loaded again in the same browser, the page keeps the session it set.
        httplib::Result again = c.Get("/", {{"Cookie", session.cookies}});
        ASSERT_TRUE(again);
        EXPECT_THAT(again->body, HasSubstr("sellerName"));
        // Visiting the home page with its cookies keeps that session and sets nothing new.
        EXPECT_TRUE(setCookies(again).empty());
    }
}

TEST(SimulatorOptions, RefusedOptionsStartNothing) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--records", "5001"},
                                               {"--fault", "report:no-token"},
                                               {"--fault", "info:bad-utf8"},
                                               {"--fault", "home:long-field"},
                                               {"--fault", "all:nul-escape"},
                                               {"--fault", "nowhere:500"},
                                               {"--fault", "report:500:0"},
                                               {"--update-url", "http://a/?x=1&y=2"},
                                               {"stray"}}) {
        testing_support::SimProcess sim(args);
        // A refused option leaves no running process and reports port 0.
        EXPECT_FALSE(sim.running()) << args[0] << " " << args.back();
        EXPECT_EQ(sim.port(), 0);
    }
}

// The faults on demand, each against its own simulator.
struct FaultCase {
    // Also becomes the suffix of the parameterized test's name.
    const char* name;
    std::vector<std::string> args;
    // Sends the request(s) and checks what came back.
    void (*check)(httplib::Client& client);
};

class SimulatorFaultTest : public testing::TestWithParam<FaultCase> {};

// Each fault gets a process of its own. The process must still run after the check, so no fault
// stops the simulator.
TEST_P(SimulatorFaultTest, DoesWhatItSays) {
    testing_support::SimProcess sim(GetParam().args);
    ASSERT_TRUE(sim.running());
    httplib::Client client("127.0.0.1", sim.port());
    GetParam().check(client);
    EXPECT_TRUE(sim.running());
}

const FaultCase kFaults[] = {
    {"StallNeverAnswers",
     {"--fault", "home:stall"},
     [](httplib::Client& c) {
         c.set_read_timeout(1, 0);  // the stall never ends, so any limit shows it
         httplib::Result res = c.Get("/");
         EXPECT_FALSE(res);
         // The client gives up reading after one second, and cpp-httplib reports a read error.
         EXPECT_EQ(res.error(), httplib::Error::Read);
         EXPECT_TRUE(c.Get("/ruanjian/kz.html"));  // other endpoints answer all the same
     }},
    {"ResetCutsTheBodyShort",
     {"--fault", "report:reset"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         EXPECT_FALSE(res);
         // The connection is cut while the body is being read, so there is no response, only a
         // read error.
         EXPECT_EQ(res.error(), httplib::Error::Read);
     }},
    {"ServerErrorIsA500Page",
     {"--fault", "report:500"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->status, 500);
         // A 500 page carries no word key.
         EXPECT_EQ(wordKeys(res->body), 0u);
         EXPECT_THAT(res->body, HasSubstr("500"));
     }},
    {"CountLimitsTheFault",
     {"--fault", "counter:500:2"},
     [](httplib::Client& c) {
         // The count 2 limits the fault to the first two counter requests; after that they are
         // served normally.
         for (int expected : {500, 500, 200, 200})
             EXPECT_EQ(c.Get("/count1/count.asp?id=d&sx=1&ys=43")->status, expected);
     }},
    {"FirstMatchingFaultWins",
     {"--fault", "notice:500:1", "--fault", "all:garbage:1"},
     [](httplib::Client& c) {
         // The notice fault is listed first, so it takes the first request. The second falls to
         // the garbage fault, and the third, with both counts used up, is the normal notice.
         EXPECT_EQ(c.Get("/ruanjian/kz.html")->status, 500);
         EXPECT_EQ(c.Get("/ruanjian/kz.html")->body.size(), 4096u);
         EXPECT_THAT(c.Get("/ruanjian/kz.html")->body, testing::StartsWith("gx=0&"));
     }},
    {"GarbageIsBinaryNoise",
     {"--fault", "all:garbage"},
     [](httplib::Client& c) {
         httplib::Result res = c.Get("/");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->status, 200);
         // Garbage is 4,096 bytes starting with a NUL, which is not valid UTF-8 and holds no page
         // content.
         EXPECT_EQ(res->body.size(), 4096u);
         EXPECT_EQ(res->body[0], '\0');
         EXPECT_FALSE(isUtf8(res->body));
         EXPECT_THAT(res->body, Not(HasSubstr("loginForm")));
     }},
    {"HugeIsTheAnswerPadded",
     {"--fault", "notice:huge"},
     [](httplib::Client& c) {
         httplib::Result res = c.Get("/ruanjian/kz.html");
         ASSERT_TRUE(res);
         // 64 << 20 is 67,108,864 bytes, the normal notice padded out to 64 MiB.
         EXPECT_EQ(static_cast<long long>(res->body.size()), 64LL << 20);
         EXPECT_THAT(res->body, testing::StartsWith("gx=0&tz="));
     }},
    {"ManyCookies",
     {"--fault", "report:many-cookies"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         EXPECT_EQ(setCookies(res).size(), 301u);  // the rotated one and 300 more
         // Two hundred word keys come with the 301 cookies.
         EXPECT_EQ(wordKeys(res->body), 200u);
     }},
    {"NoToken",
     {"--fault", "info:no-token"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = c.Get("/bpenv/getLoginUserInfo.htm", {{"Cookie", session.cookies}});
         ASSERT_TRUE(res);
         // The answer still claims success with code 200 but carries no token.
         EXPECT_THAT(res->body, HasSubstr("\"code\":\"200\""));
         EXPECT_THAT(res->body, Not(HasSubstr("token")));
     }},
    {"TokenLast",
     {"--fault", "info:token-last"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = c.Get("/bpenv/getLoginUserInfo.htm", {{"Cookie", session.cookies}});
         ASSERT_TRUE(res);
         // Here the token is the last field, followed straight by the two closing braces.
         std::string tail = "\"token\":\"" + session.token + "\"}}";
         EXPECT_TRUE(res->body.ends_with(tail)) << res->body;
         // No `","` follows the token key, so a reader that expects one finds nothing.
         EXPECT_EQ(res->body.find("\",\"", res->body.find("token")), std::string::npos);
     }},
    {"FtpRedirectKeepsTheAnswersCookies",
     {"--fault", "report:ftp-redirect"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->status, 302);
         // The redirect points at an ftp URL on the local host, and the rotated cookie is still
         // set.
         EXPECT_THAT(res->get_header_value("Location"), testing::StartsWith("ftp://127.0.0.1:"));
         EXPECT_EQ(setCookies(res).size(), 1u);
     }},
    {"Gb2312LabelOverGbkCharacters",
     {"--fault", "report:gb2312-label"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         // The body begins with an HTML meta label naming GB2312, then a title whose first two
         // bytes are fixed by this check.
         EXPECT_THAT(res->body, testing::StartsWith("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                                    "charset=GB2312\"><title>\x81\x40"));
         EXPECT_EQ(wordKeys(res->body), 200u);
     }},
    {"PastCapIsOneBytePast64MiB",
     {"--fault", "notice:past-cap"},
     [](httplib::Client& c) {
         httplib::Result res = c.Get("/ruanjian/kz.html");
         ASSERT_TRUE(res);
         // One byte more than the huge answer: (64 << 20) + 1.
         EXPECT_EQ(static_cast<long long>(res->body.size()), (64LL << 20) + 1);
         EXPECT_THAT(res->body, testing::StartsWith("gx=0&tz="));
     }},
    {"BadUtf8Words",
     {"--fault", "report:bad-utf8"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         EXPECT_EQ(wordKeys(res->body), 200u);
         EXPECT_FALSE(isUtf8(res->body));
         // The words stay invalid UTF-8 even after percent escapes are decoded.
         EXPECT_FALSE(isUtf8(httplib::detail::decode_url(res->body, false)));
     }},
    {"LongField",
     {"--fault", "report:long-field"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->body, sim::reportAnswer("男装", sim::recordsFor("男装", "2024-3-9", 200),
                                                sim::ReportLayout::oneLine, sim::WordFault::longWord));
         // Finds the second word key; the key is 8 bytes long, so its value begins at second + 8.
         const size_t second = res->body.find("\"word\":\"", res->body.find("\"word\":\"") + 1);
         // That value is a run of exactly kLongWordBytes 'x' bytes.
         EXPECT_EQ(res->body.find_first_not_of('x', second + 8), second + 8 + sim::kLongWordBytes);
     }},
    {"NulEscape",
     {"--fault", "report:nul-escape"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->body, sim::reportAnswer("男装", sim::recordsFor("男装", "2024-3-9", 200),
                                                sim::ReportLayout::oneLine, sim::WordFault::nulEscape));
         // The tail is followed straight by the `",` that ends a word.
         const size_t tail = res->body.find(sim::kNulTail);
         EXPECT_EQ(res->body.substr(tail + sim::kNulTail.size(), 2), "\",");
         // Only two word keys come before the tail, so it lies in the second word.
         EXPECT_EQ(wordKeys(res->body.substr(0, tail)), 2u);
     }},
    {"EscapedWords",
     {"--fault", "report:escaped-words"},
     [](httplib::Client& c) {
         Session session = openSession(c);
         httplib::Result res = postReport(c, session, kMenswear, "2024-3-9");
         ASSERT_TRUE(res);
         EXPECT_EQ(res->body, sim::reportAnswer("男装", sim::recordsFor("男装", "2024-3-9", 200),
                                                sim::ReportLayout::oneLine, sim::WordFault::escapedCharacters));
         // Each word ends in its tail as JSON writes it.
         const std::vector<std::string> words = wordsIn(res->body);
         ASSERT_EQ(words.size(), 200u);
         const char* const written[] = {"\\/a", "\\\"b", "\\\\c", "\\u0009d"};
         for (size_t i = 0; i < words.size(); ++i) EXPECT_TRUE(words[i].ends_with(written[i % 4])) << words[i];
     }},
};

// Each instance is named after its case's name field, for example
// Faults/SimulatorFaultTest.DoesWhatItSays/NulEscape.
INSTANTIATE_TEST_SUITE_P(Faults, SimulatorFaultTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SimulatorOptions, ATakenPortIsRefused) {
    // A process with default options, whose port the second one then asks for.
    testing_support::SimProcess first;
    ASSERT_TRUE(first.running());
    testing_support::SimProcess second({"--port", std::to_string(first.port())});  // the last --port wins
    EXPECT_FALSE(second.running());
    // The refused second start leaves the first process answering.
    EXPECT_TRUE(httplib::Client("127.0.0.1", first.port()).Get("/ruanjian/kz.html"));
}

TEST(SimProcess, WithoutTheProgramNothingRuns) {
    // Saves the program path, points it at a path that does not exist, and puts it back
    // afterwards, so later tests find the program again.
    std::string saved = std::getenv("QUORVIK_SIM") ? std::getenv("QUORVIK_SIM") : "";
    setenv("QUORVIK_SIM", "/nonexistent/quorvik-sim", 1);
    {
        // The process is destroyed inside this block, before the variable is restored.
        testing_support::SimProcess sim;
        EXPECT_FALSE(sim.running());
        EXPECT_EQ(sim.port(), 0);
    }
    setenv("QUORVIK_SIM", saved.c_str(), 1);
}

// The record generator that tests of the query compare against.
TEST(RecordsFor, SameKeywordAndDayGiveTheSameRecords) {
    EXPECT_EQ(sim::recordsFor("男装", "2024-3-9", 50), sim::recordsFor("男装", "2024-3-9", 50));
    std::vector<sim::BidRecord> other = sim::recordsFor("男装", "2024-3-10", 50);
    std::vector<sim::BidRecord> same = sim::recordsFor("男装", "2024-3-9", 50);
    // A different day keeps every word at its place; only the figures differ.
    for (size_t i = 0; i < other.size(); ++i)
        EXPECT_EQ(other[i].word, same[i].word);  // words stay, figures move
    EXPECT_NE(other, same);
    // A shorter list is the start of a longer one.
    std::vector<sim::BidRecord> head = sim::recordsFor("男装", "2024-3-9", 10);
    // The first ten records for a count of 10 are the first ten of the count-50 list.
    EXPECT_TRUE(std::equal(head.begin(), head.end(), same.begin()));
}

TEST(RecordsFor, CountsAndKeywordsWithoutWords) {
    struct Case {
        std::string keyword;
        int count;
        size_t expected;
    } cases[] = {
        {"男装", 0, 0},       {"男装", 1, 1},        {"男装", 200, 200},     {"男装", 5000, 5000},
        {"男装", 9999, 5000}, {"男装", -1, 0},       {"ab", 3, 3},           {"", 10, 0},
        {"无结果", 10, 0},    {"无结果男装", 10, 0}, {"男装无结果", 10, 10},
    };
    // In these cases the count is capped at 5,000 and a negative count gives none. An empty
    // keyword, and keywords that begin with 无结果, give no records, while one that only ends with it
    // gives the full count.
    for (const Case& k : cases)
        EXPECT_EQ(sim::recordsFor(k.keyword, "2024-3-9", k.count).size(), k.expected) << k.keyword;
}

TEST(RecordsFor, WordsAreDistinctAndHoldTheKeywordFiguresArePlausible) {
    std::vector<sim::BidRecord> records = sim::recordsFor("男装", "2024-3-9", 5000);
    // The keyword itself is the first word.
    EXPECT_EQ(records[0].word, "男装");
    std::set<std::string> words;
    for (const sim::BidRecord& r : records) {
        words.insert(r.word);
        EXPECT_THAT(r.word, HasSubstr("男装"));
        long long impression = std::atoll(r.impression.c_str()), click = std::atoll(r.click.c_str());
        int ctr = std::atoi(r.ctr.c_str()), cvr = std::atoi(r.cvr.c_str()),
            price = std::atoi(r.avgPrice.c_str()), competition = std::atoi(r.competition.c_str());
        EXPECT_GE(impression, 5);
        EXPECT_LE(click, impression);
        // ctr, cvr, avgPrice and competition are whole numbers within the ranges checked here;
        // clicks never exceed impressions.
        EXPECT_TRUE(ctr >= 30 && ctr < 1500) << r.ctr;
        EXPECT_TRUE(cvr >= 0 && cvr < 1200) << r.cvr;
        EXPECT_TRUE(price >= 15 && price <= 800) << r.avgPrice;
        EXPECT_TRUE(competition >= 1 && competition <= 3000) << r.competition;
        // Each figure is a decimal without a sign or leading zeros.
        for (const std::string* figure :
             {&r.impression, &r.click, &r.ctr, &r.cvr, &r.avgPrice, &r.competition})
            EXPECT_THAT(*figure, testing::MatchesRegex("0|[1-9][0-9]*"));
    }
    // Counting the words through a set shows that no word repeats.
    EXPECT_EQ(words.size(), records.size());
}

TEST(ReportAnswer, DecodesToTheRecordsWords) {
    for (const std::string keyword : {"男装", "ab", "a/b", "100%棉"}) {
        SCOPED_TRACE(keyword);
        std::vector<sim::BidRecord> records = sim::recordsFor(keyword, "2024-3-9", 30);
        std::string answer = sim::reportAnswer(keyword, records, sim::ReportLayout::oneLine);
        // The one-line layout has no line break at all.
        EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 0);
        std::vector<std::string> words = wordsIn(answer), expected;
        for (const sim::BidRecord& r : records) {
            std::string w = r.word;
            // A backslash goes in front of each '/', and the search resumes two bytes on, past the
            // inserted backslash and the slash. "a/b" becomes "a\/b".
            for (size_t at = w.find('/'); at != std::string::npos; at = w.find('/', at + 2))
                w.insert(at, "\\");
            expected.push_back(w);  // JSON's escaped slash is all the program keeps of the escaping
        }
        EXPECT_EQ(words, expected);
    }
}

TEST(ReportAnswer, EscapesEveryOtherWordAndMarksTheKeyword) {
    std::vector<sim::BidRecord> records = sim::recordsFor("男装", "2024-3-9", 4);
    std::string answer = sim::reportAnswer("男装", records, sim::ReportLayout::oneLine);
    // The exact start of the answer: the envelope, then the first record with its word marked and
    // its figures in this field order.
    EXPECT_TRUE(answer.starts_with(
        "{\"code\":\"200\",\"msg\":\"\",\"result\":[{\"word\":\"<b>男装<\\/b>\",\"impression\":\"" +
        records[0].impression + "\",\"click\":\"" + records[0].click + "\",\"ctr\":\"" + records[0].ctr +
        "\",\"cvr\":\"" + records[0].cvr + "\",\"avgPrice\":\"" + records[0].avgPrice +
        "\",\"competition\":\"" + records[0].competition + "\"},"))
        << answer;
    EXPECT_EQ(wordKeys(answer), 4u);
    // The second word key is the first one after the end of the first record.
    size_t second = answer.find("\"word\":\"", answer.find("},"));
    std::string secondWord = answer.substr(second + 8, answer.find("\",", second + 8) - second - 8);
    EXPECT_THAT(secondWord, HasSubstr("<b>%E7%94%B7%E8%A3%85<\\/b>"));
    // Every byte of the second word is ASCII, because the keyword appears percent-escaped there.
    EXPECT_TRUE(
        std::all_of(secondWord.begin(), secondWord.end(), [](unsigned char ch) { return ch < 0x80; }));
    // The answer closes the last record, the array and the envelope with no trailing text.
    EXPECT_TRUE(answer.ends_with("\"}]}"));
}

TEST(IsReportDate, YearMonthDayWithoutLeadingZeros) {
    struct Case {
        const char* date;
        bool valid;
    } cases[] = {
        {"2017-4-9", true},    {"2016-2-29", true},  {"2016-12-30", true}, {"2024-12-31", true},
        {"2000-2-29", true},   {"2017-2-29", false}, {"1900-2-29", false}, {"2024-03-09", false},
        {"2024-3-09", false},  {"2024-13-1", false}, {"2024-0-1", false},  {"2024-4-31", false},
        {"2024-3-9 ", false},  {" 2024-3-9", false}, {"2024/3/9", false},  {"2024-3", false},
        {"2024-3-9-1", false}, {"", false},          {"24-3-9", false},    {"+2024-3-9", false},
    };
    // The cases show leap days pass only in leap years, century years included only when divisible
    // by 400. Month and day take no leading zero, and any extra text, blank, sign, other
    // separator, or missing or extra part is refused.
    for (const Case& k : cases) EXPECT_EQ(sim::isReportDate(k.date), k.valid) << k.date;
}

}  // namespace
