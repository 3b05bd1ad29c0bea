/*
 * Drives WebFetch end to end against loopback servers. Raw LoopbackServer scripts send fixed bytes
 * and record each request as it arrived; an httplib HttpTestServer serves routes that read request
 * headers. The cases cover the method numbers, default and caller header lines, cookie capture,
 * normalising and merging, Location, redirects, Basic credentials, re-decoding declared charsets
 * into GBK, partial reads, the status messages of failures, the whole flag, cookie origin rules
 * and waiting on the UI thread. Out-parameters are filled beforehand with the untouched sentinel
 * so that each expectation also shows which ones WebFetch wrote.
 */
#include "web/web_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/gbk_literal.h"
#include "tests/support/http_test_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/ui_timer.h"

namespace {

using testing_support::HttpTestServer;
using testing_support::LoopbackServer;
using testing_support::RawConnection;
using testing_support::requestHeaderLines;
using testing_support::sortedHeaderLines;
using web::CookieText;
using web::FetchRequest;
using web::WebFetch;

// Put into out-parameters before a call. Finding it afterwards proves WebFetch left that parameter
// alone.
const std::string untouched = "(untouched)";

// Builds a complete answer whose Content-Length is the body's size. Each header line must already
// end in CRLF. For example, answer("", "ok") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 2\r\nConnection: close\r\n\r\nok".
std::string answer(std::string_view headerLines, std::string_view body, std::string_view status = "200 OK") {
    return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headerLines) +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// The lines WebFetch adds by itself. Several header cases build their expectation by cutting this
// text at a header name.
const std::string defaultLines =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Accept-Encoding: gbk, GB2312\r\n"
    "Accept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\n"
    "Cache-Control: no-cache\r\n";

struct MethodCase {
    int method;
    const char* requestLineStart;
    const char* bodyOnWire;
};

class Methods : public testing::TestWithParam<MethodCase> {};

TEST_P(Methods, SendTheirVerbAndTheBody) {
    const MethodCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(answer("", "ok")));
    std::string url = server.url("/m?x=1");
    WebFetch({.url = url, .method = c.method, .body = "k=v"});
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Keeps the request line up to and including its first space, the verb and a space.
    EXPECT_EQ(requests[0].substr(0, requests[0].find(' ') + 1), c.requestLineStart);
    // Everything after the first blank line, the body as sent.
    EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n") + 4), c.bodyOnWire);
}

// Numbers outside 0 to 3, here 5 and -1, send GET. HEAD (2) sends no body even though "k=v" is
// given.
INSTANTIATE_TEST_SUITE_P(Numbers, Methods,
                         testing::Values(MethodCase{0, "GET ", "k=v"}, MethodCase{1, "POST ", "k=v"},
                                         MethodCase{2, "HEAD ", ""}, MethodCase{3, "PUT ", "k=v"},
                                         MethodCase{5, "GET ", "k=v"}, MethodCase{-1, "GET ", "k=v"}));

struct HeaderCase {
    const char* name;
    const char* extraHeaders;
    const char* cookies;  // nullptr: left out
    std::string onWire;   // every header line after Host
};

class RequestHeaders : public testing::TestWithParam<HeaderCase> {};

TEST_P(RequestHeaders, FollowTheSearchRules) {
    const HeaderCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(answer("", "ok")));
    std::string url = server.url();
    // A null cases.cookies passes no cookie text at all, while "" passes an empty one. The two are
    // expected to differ.
    CookieText cookies = c.cookies != nullptr ? c.cookies : "";
    EXPECT_EQ(WebFetch({.url = url, .cookies = c.cookies != nullptr ? &cookies : nullptr,
                        .extraHeaders = c.extraHeaders}),
              "ok");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requestHeaderLines(requests[0]), sortedHeaderLines(c.onWire));
}

// A header name anywhere in the caller's text drops that default, matched case-insensitively for
// User-Agent and even inside another line's value (X-Note holds "Accept:"). The content-type case
// expects the default Content-Type and no line of the caller's. A Cookie line from the caller
// replaces the one built from the cookie text.
INSTANTIATE_TEST_SUITE_P(
    Rules, RequestHeaders,
    testing::Values(
        HeaderCase{"Defaults", "", nullptr, defaultLines},
        HeaderCase{"LowerCaseUserAgentSuppressesTheDefault", "user-agent: X\r\n", nullptr,
                   "user-agent: X\r\n" + defaultLines.substr(defaultLines.find("Accept:"))},
        HeaderCase{"LowerCaseContentTypeDoesNot", "content-type: text/plain\r\n", nullptr,
                   "Content-Type: application/x-www-form-urlencoded\r\n" + defaultLines.substr(0, defaultLines.find("Content-Type")) +
                       "Cache-Control: no-cache\r\n"},
        HeaderCase{"NameInsideAValueCounts", "X-Note: Accept: none\r\n", nullptr,
                   "X-Note: Accept: none\r\nUser-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; "
                   "Trident/5.0)\r\nAccept-Encoding: gbk, GB2312\r\nAccept-Language: zh-cn\r\nContent-Type: "
                   "application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n"},
        HeaderCase{"CookieLine", "", "a=1; b=2", "Cookie: a=1; b=2\r\n" + defaultLines},
        HeaderCase{"GivenButEmptyCookiesSendNoLine", "", "", defaultLines},
        HeaderCase{"CallerCookieLineWins", "Cookie: mine=1\r\n", "a=1", "Cookie: mine=1\r\n" + defaultLines}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// Three Set-Cookie lines with differing case, spacing and attributes; only b=3, c=4 and d=5 end up
// in the cookie texts.
const std::string cookieAnswer =
    answer("Set-Cookie: b=3; path=/; HttpOnly\r\nSET-COOKIE: c=4\r\nset-cookie:   d=5 ; expires=never\r\n", "body");

struct CookieCase {
    const char* name;
    const char* cookies;  // nullptr: left out
    const char* cookiesAfter;
    const char* responseCookies;  // the merge takes the blanks out of it
};

class Cookies : public testing::TestWithParam<CookieCase> {};

TEST_P(Cookies, AreCapturedAndMerged) {
    const CookieCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(cookieAnswer));
    std::string url = server.url();
    CookieText cookies = c.cookies != nullptr ? c.cookies : "";
    CookieText responseCookies = untouched;
    std::string responseHeaders;
    EXPECT_EQ(WebFetch({.url = url, .cookies = c.cookies != nullptr ? &cookies : nullptr,
                        .responseCookies = &responseCookies, .responseHeaders = &responseHeaders}),
              "body");
    EXPECT_EQ(responseCookies, c.responseCookies);
    EXPECT_EQ(cookies, c.cookiesAfter);
    // The header text rewrites every name as "Set-Cookie" but keeps each value's spacing, such as
    // "  d=5 ;".
    EXPECT_NE(responseHeaders.find("\r\nSet-Cookie: c=4\r\nSet-Cookie:   d=5 ;"), std::string::npos) << responseHeaders;
}

// The answer's cookies come first and the given ones follow. In DeletedByTheAnswer, d=old gives
// way to the answer's d=5, e=deleted is gone and f=1 stays last. responseCookies has no blanks
// when cookie text was given, and "; " separators when it was left out.
INSTANTIATE_TEST_SUITE_P(
    Texts, Cookies,
    testing::Values(CookieCase{"Given", "a=1; b=2", "b=3; c=4; d=5; a=1", "b=3;c=4;d=5"},
                    CookieCase{"GivenButEmpty", "", "b=3; c=4; d=5", "b=3;c=4;d=5"},
                    CookieCase{"LeftOut", nullptr, "", "b=3; c=4; d=5"},
                    CookieCase{"DeletedByTheAnswer", "d=old; e=deleted; f=1", "b=3; c=4; d=5; f=1", "b=3;c=4;d=5"}),
    [](const testing::TestParamInfo<CookieCase>& info) { return std::string(info.param.name); });

// Without a Set-Cookie the given text is still rewritten: blanks around '=' go and the repeated
// a=1 appears once. responseCookies is written as empty, not left untouched.
TEST(WebFetch, AnswerWithoutCookiesOnlyNormalisesTheGivenOnes) {
    LoopbackServer server(LoopbackServer::answering(answer("", "x")));
    std::string url = server.url();
    CookieText cookies = "a = 1;  a = 1; b=2";
    CookieText responseCookies = untouched;
    WebFetch({.url = url, .cookies = &cookies, .responseCookies = &responseCookies});
    EXPECT_EQ(cookies, "a=1; b=2");
    EXPECT_EQ(responseCookies, "");
}

struct LocationCase {
    const char* name;
    std::string response;
    std::string location;
};

class Location : public testing::TestWithParam<LocationCase> {};

TEST_P(Location, TakesTheLastLocationLine) {
    const LocationCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(c.response));
    std::string url = server.url();
    std::string location = untouched;
    // noRedirect makes WebFetch report the Location instead of following it.
    WebFetch({.url = url, .noRedirect = true, .location = &location});
    EXPECT_EQ(location, c.location);
}

// The header name is matched in any case and the last line wins. A bare Location gives "". A name
// that only contains Location, such as X-Location, leaves the parameter untouched.
INSTANTIATE_TEST_SUITE_P(
    Lines, Location,
    testing::Values(LocationCase{"LowerCase", answer("location: /next\r\n", ""), "/next"},
                    LocationCase{"Redirect", answer("Location: http://h/a?b=1\r\n", "", "302 Found"), "http://h/a?b=1"},
                    LocationCase{"LastWins", answer("Location: /one\r\nLOCATION: /two\r\n", ""), "/two"},
                    LocationCase{"Bare", answer("Location: \r\n", ""), ""},
                    LocationCase{"NoneLeavesItUntouched", answer("X-Location: /no\r\n", ""), untouched}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// /start redirects to /end and sets hop=1. /end echoes the Cookie header it got, so the body shows
// which cookies crossed the redirect.
void redirectRoutes(httplib::Server& server) {
    server.Get("/start", [](const httplib::Request&, httplib::Response& response) {
        response.status = 302;
        response.set_header("Location", "/end");
        response.set_header("Set-Cookie", "hop=1; path=/");
        response.set_content("moved", "text/plain");
    });
    server.Get("/end", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("end cookie=" + request.get_header_value("Cookie"), "text/plain");
    });
}

TEST(WebFetch, FollowsRedirectsAndKeepsTheirCookiesWithinTheCall) {
    HttpTestServer server;
    redirectRoutes(server.server());
    server.start();
    std::string url = "http://" + server.host() + "/start";
    CookieText cookies = "a=1";
    std::string statusText, location = untouched;
    std::string result = WebFetch({.url = url, .cookies = &cookies, .location = &location, .statusText = &statusText});
    // One Cookie line with the caller's cookie and the one the redirect set; their order is the
    // transport's (the Windows one puts the caller's first).
    EXPECT_TRUE(result == "end cookie=hop=1; a=1" || result == "end cookie=a=1; hop=1") << result;
    EXPECT_EQ(statusText, "200 OK");
    // The followed redirect's Location is not reported, since the final /end answer has none.
    EXPECT_EQ(location, untouched);
}

TEST(WebFetch, StopsAtTheRedirectWhenAsked) {
    HttpTestServer server;
    redirectRoutes(server.server());
    server.start();
    std::string url = "http://" + server.host() + "/start";
    CookieText cookies;
    std::string statusText, location;
    std::string result =
        WebFetch({.url = url, .cookies = &cookies, .noRedirect = true, .location = &location, .statusText = &statusText});
    EXPECT_EQ(result, "moved");
    EXPECT_EQ(statusText, "302 Found");
    EXPECT_EQ(location, "/end");
    // The 302 answer's own cookie is merged even though its redirect is not followed.
    EXPECT_EQ(cookies, "hop=1");
}

struct CredentialCase {
    const char* userName;
    const char* password;
    const char* authorization;
};

class Credentials : public testing::TestWithParam<CredentialCase> {};

TEST_P(Credentials, GoAsBasicOnlyWhenBothAreGiven) {
    const CredentialCase& c = GetParam();
    HttpTestServer server;
    server.server().Get("/", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("auth=" + request.get_header_value("Authorization"), "text/plain");
    });
    server.start();
    EXPECT_EQ(WebFetch({.url = "http://" + server.host() + "/", .userName = c.userName, .password = c.password}),
              std::string("auth=") + c.authorization);
}

// Only a non-empty user and password together add Authorization. Otherwise the header is absent,
// get_header_value yields "", and the echo is just "auth=".
INSTANTIATE_TEST_SUITE_P(Pairs, Credentials,
                         testing::Values(CredentialCase{"user", "pass", "Basic dXNlcjpwYXNz"},
                                         CredentialCase{"user", "", ""}, CredentialCase{"", "pass", ""}));

struct CharsetCase {
    const char* name;
    std::string page;     // bytes the server sends
    std::string result;   // GBK text WebFetch gives
};

// The padding spaces come before <html>. With 1024 of them the charset declaration starts past
// byte 1024.
std::string metaPage(std::string_view charset, std::string_view bodyBytes, size_t padding = 0) {
    return std::string(padding, ' ') + "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
           std::string(charset) + "\"></head><body>" + std::string(bodyBytes) + "</body></html>";
}

// The same text in three encodings. Each re-decoding case expects the GBK form after the fetch.
const std::string niHaoGbk = "\xC4\xE3\xBA\xC3";
const std::string niHaoUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";
const std::string niHaoBig5 = "\xA7\x41\xA6\x6E";
// 丂, 亖 and the euro sign: code page 936 has them, the GB2312 set does not.
const std::string gbkOnly = "\x81\x40\x81\x81\x80" + niHaoGbk;

class Charset : public testing::TestWithParam<CharsetCase> {};

// responseBytes always holds the bytes as sent; only the returned text is re-decoded. The meta tag
// keeps its declared name even after the bytes become GBK.
TEST_P(Charset, ReDecodesDeclaredPagesIntoGbk) {
    const CharsetCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(answer("Content-Type: text/html\r\n", c.page)));
    std::string url = server.url();
    std::string bytes;
    EXPECT_EQ(WebFetch({.url = url, .responseBytes = &bytes}), c.result);
    EXPECT_EQ(bytes, c.page);
}

// Only a declaration within the first 1024 bytes is read. An unknown name, or no declaration at
// all, returns the bytes as they came.
INSTANTIATE_TEST_SUITE_P(
    Pages, Charset,
    testing::Values(
        CharsetCase{"Utf8", metaPage("utf-8", niHaoUtf8), metaPage("utf-8", niHaoGbk)},
        CharsetCase{"Utf8UpperCase", metaPage("UTF-8", niHaoUtf8), metaPage("UTF-8", niHaoGbk)},
        CharsetCase{"Big5", metaPage("big5", niHaoBig5), metaPage("big5", niHaoGbk)},
        CharsetCase{"GbkUntouched", metaPage("gbk", niHaoGbk + "\x80"), metaPage("gbk", niHaoGbk + "\x80")},
        CharsetCase{"Gb2312Untouched", metaPage("gb2312", niHaoGbk), metaPage("gb2312", niHaoGbk)},
        // Every name of GB2312 and GBK reads the bytes as code page 936, GBK-only ones too.
        CharsetCase{"Gb2312UpperCase", metaPage("GB2312", gbkOnly), metaPage("GB2312", gbkOnly)},
        CharsetCase{"GbkUpperCase", metaPage("GBK", gbkOnly), metaPage("GBK", gbkOnly)},
        CharsetCase{"XGbk", metaPage("x-gbk", gbkOnly), metaPage("x-gbk", gbkOnly)},
        CharsetCase{"Cp936", metaPage("CP936", gbkOnly), metaPage("CP936", gbkOnly)},
        CharsetCase{"Gb18030", metaPage("GB18030", "\xA2\xE3" + niHaoGbk),
                    metaPage("GB18030", "\x80" + niHaoGbk)},  // its euro sign
        CharsetCase{"UnknownNameUntouched", metaPage("x-no-such-set", niHaoUtf8),
                    metaPage("x-no-such-set", niHaoUtf8)},
        CharsetCase{"DeclarationAfterByte1024Ignored", metaPage("utf-8", niHaoUtf8, 1024),
                    metaPage("utf-8", niHaoUtf8, 1024)},
        CharsetCase{"NoDeclaration", "<p>" + niHaoGbk, "<p>" + niHaoGbk}),
    [](const testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

TEST(WebFetch, TextEndsAtTheFirstNulButTheBytesDoNot) {
    // 99 'a's, a NUL, then "tail": 104 bytes in all. The text stops at the NUL, while
    // responseBytes keeps all 104.
    std::string body = std::string(99, 'a') + '\0' + "tail";
    LoopbackServer server(LoopbackServer::answering(answer("", body)));
    std::string url = server.url();
    std::string bytes;
    EXPECT_EQ(WebFetch({.url = url, .responseBytes = &bytes}), std::string(99, 'a'));
    EXPECT_EQ(bytes, body);
}

TEST(WebFetch, KeepsThePartReadWhenTheConnectionResetsMidBody) {
    // Declares 1000 body bytes, sends 14, then resets. The call still returns those 14 bytes, with
    // status 200 and the header's s=1 merged in front of a=1.
    LoopbackServer server([](const std::string&, RawConnection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: 1000\r\n\r\nthe first part");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        connection.reset();
    });
    std::string url = server.url();
    CookieText cookies = "a=1";
    std::string statusText, bytes;
    EXPECT_EQ(WebFetch({.url = url, .cookies = &cookies, .statusText = &statusText, .responseBytes = &bytes}),
              "the first part");
    EXPECT_EQ(statusText, "200 OK");
    EXPECT_EQ(bytes, "the first part");
    EXPECT_EQ(cookies, "s=1; a=1");
}

struct FailureCase {
    const char* name;
    // A function, so servers such as stallingServer or serving start only when the case runs, not
    // when the suite is set up.
    std::function<std::string()> url;  // made after the server starts
    int timeoutSeconds;
    std::string message;
};

class Failures : public testing::TestWithParam<FailureCase> {};

// Every failure returns "" and writes only statusText. cookies keeps a=1 even where the failing
// answer or a redirect before it set hop=1 or s=1.
TEST_P(Failures, GiveTheirMessageAndLeaveEverythingElse) {
    const FailureCase& c = GetParam();
    std::string url = c.url();
    CookieText cookies = "a=1", responseCookies = untouched;
    std::string responseHeaders = untouched, location = untouched, statusText = untouched, bytes = untouched;
    EXPECT_EQ(WebFetch(url, 1, "b", &cookies, &responseCookies, "", &responseHeaders, false, "", "", "", "", "",
                       c.timeoutSeconds, &location, &statusText, &bytes),
              "");
    EXPECT_EQ(statusText, c.message);
    EXPECT_EQ(cookies, "a=1");
    for (const std::string* out : {&responseCookies, &responseHeaders, &location, &bytes}) EXPECT_EQ(*out, untouched);
}

LoopbackServer& stallingServer() {
    // One static server shared by Stalls and RedirectToAStall. It keeps each connection open
    // without answering, so the 1-second timeout ends the call.
    static LoopbackServer server([](const std::string&, RawConnection& connection) { connection.stall(10); });
    return server;
}

// The address of a server of its own for one row, kept until the program ends.
std::string serving(LoopbackServer::Script script) {
    // The static vector keeps every server until the program ends, so a returned URL stays valid
    // after serving returns. unique_ptr keeps each server where it is while the vector grows.
    static std::vector<std::unique_ptr<LoopbackServer>> servers;
    servers.push_back(std::make_unique<LoopbackServer>(std::move(script)));
    return servers.back()->url();
}

std::string redirectingTo(const std::string& target) {
    // A 302 that also sets hop=1, so the failure cases check that a redirect's cookie never
    // reaches the caller on failure.
    return serving(LoopbackServer::answering(
        answer("Set-Cookie: hop=1; path=/\r\nLocation: " + target + "\r\n", "moved", "302 Found")));
}

// 64 << 20 is 67,108,864 bytes. The cases below go one byte past it.
constexpr long long capBytes = 64LL << 20;

INSTANTIATE_TEST_SUITE_P(
    Paths, Failures,
    testing::Values(
        FailureCase{"BadUrl", [] { return std::string("no address"); }, 0,
                    platform::gbk("701 解析URL地址失败!")},
        FailureCase{"OtherScheme", [] { return std::string("ftp://127.0.0.1/"); }, 0,
                    platform::gbk("701 解析URL地址失败!")},
        FailureCase{
            "ClosedPort",
            [] { return "http://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort()) + "/"; },
            0, platform::gbk("711 发送请求失败!")},
        FailureCase{"UnknownHost", [] { return std::string("http://no-such-host.invalid/"); }, 0,
                    platform::gbk("711 发送请求失败!")},
        FailureCase{"UrlWithLineBreak", [] { return std::string("http://127.0.0.1:1/\r\nX: 1"); }, 0,
                    platform::gbk("701 解析URL地址失败!")},
        FailureCase{"Stalls", [] { return stallingServer().url(); }, 1, platform::gbk("712 服务器未响应!")},
        // A redirect is no answer: the leg after it decides.
        FailureCase{"RedirectToAClosedPort",
                    [] {
                        // The redirect's own 302 answer does not count as a result: the connect to
                        // the closed port decides, giving 711.
                        return redirectingTo("http://127.0.0.1:" +
                                             std::to_string(testing_support::closedLoopbackPort()) + "/next");
                    },
                    0, platform::gbk("711 发送请求失败!")},
        FailureCase{"RedirectToAStall", [] { return redirectingTo(stallingServer().url()); }, 1,
                    platform::gbk("712 服务器未响应!")},
        FailureCase{"EndlessRedirects", [] { return redirectingTo("/again"); }, 0,
                    platform::gbk("712 服务器未响应!")},
        // Redirects stay on HTTP and HTTPS.
        FailureCase{"RedirectToFtp", [] { return redirectingTo("ftp://127.0.0.1/list.txt"); }, 0,
                    platform::gbk("701 解析URL地址失败!")},
        FailureCase{"RedirectToAFile", [] { return redirectingTo("file:///etc/passwd"); }, 0,
                    platform::gbk("701 解析URL地址失败!")},
        // A body past 64 MiB is refused, whether declared or only sent.
        FailureCase{"BodyDeclaredPastTheCap",
                    [] {
                        // Only the declared length passes the cap; the body is just "start". So
                        // WebFetch refuses on the length alone with 713.
                        return serving([](const std::string&, RawConnection& connection) {
                            connection.send("HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: " +
                                            std::to_string(capBytes + 1) + "\r\n\r\nstart");
                        });
                    },
                    0, platform::gbk("713 读取数据失败!")},
        FailureCase{"BodySentPastTheCap",
                    [] {
                        // No length and no declared end, so the body runs until the close. It is
                        // refused only once more than capBytes have been read.
                        return serving([](const std::string&, RawConnection& connection) {
                            connection.send(
                                "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nConnection: close\r\n\r\n");
                            connection.send(std::string(static_cast<size_t>(capBytes) + 1, 'x'));
                        });
                    },
                    0, platform::gbk("713 读取数据失败!")}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(WebFetch, TrailersSetNoCookieAndNoLocation) {
    // The trailer after the last chunk carries its own Set-Cookie and Location.
    LoopbackServer server(LoopbackServer::answering(
        "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n"
        "Set-Cookie: t=1\r\nLocation: /elsewhere\r\n\r\n"));
    std::string url = server.url();
    CookieText cookies = "a=1", responseCookies;
    std::string responseHeaders, location = untouched;
    EXPECT_EQ(WebFetch({.url = url,
                        .cookies = &cookies,
                        .responseCookies = &responseCookies,
                        .responseHeaders = &responseHeaders,
                        .location = &location}),
              "hello");
    // Only the header block's s=1 is merged, the location stays untouched, and responseHeaders
    // stops at the header block's blank line.
    EXPECT_EQ(cookies, "s=1; a=1");
    EXPECT_EQ(responseCookies, "s=1");
    EXPECT_EQ(location, untouched);
    EXPECT_EQ(responseHeaders, "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nTransfer-Encoding: chunked\r\n\r\n");
}

struct WholeCase {
    const char* name;
    int method;
    std::function<std::string()> url;  // made when the case runs
    bool noRedirect;
    // The expected whole flag. The test starts the variable at the opposite, so passing proves
    // WebFetch wrote it.
    bool whole;
    const char* result;
};

class Whole : public testing::TestWithParam<WholeCase> {};

// An answer that looks like one but is not the whole answer to the request says so.
TEST_P(Whole, TellsWhetherTheAnswerIsTheWholeAnswerToTheRequest) {
    const WholeCase& c = GetParam();
    std::string url = c.url();
    bool whole = !c.whole;
    EXPECT_EQ(
        WebFetch(
            {.url = url, .method = c.method, .body = "k=v", .noRedirect = c.noRedirect, .whole = &whole}),
        c.result);
    EXPECT_EQ(whole, c.whole);
}

// A server whose "/start" answers with `status` and a Location of `target` (made once the server
// runs, from its own address), and every other path with "done".
std::string redirecting(std::string status, std::function<std::string(const std::string& own)> target) {
    // The Location needs the server's own URL, known only once serving returns. So the script
    // reads it through this shared string when a request arrives, and the string is filled in
    // afterwards.
    auto location = std::make_shared<std::string>();
    std::string own = serving([status, location](const std::string& request, RawConnection& connection) {
        connection.send(request.find(" /start ") != std::string::npos
                            ? answer("Location: " + *location + "\r\n", "moved", status)
                            : answer("", "done"));
    });
    *location = target(own);
    // The returned URL ends in "/", as the rest of these cases rely on, so appending "start" gives
    // the /start path the script checks for.
    return own + "start";
}

std::string samePlace(const std::string&) {
    return "/done";
}
std::string anotherServer(const std::string&) {
    return serving(LoopbackServer::answering(answer("", "done")));
}

// Whole is false once the request sent on differs from the one asked: POST turned to GET by 301 or
// 302, PUT turned to GET by 303, or a 307 to another server sent without its body. A 307 to the
// same server, an unfollowed redirect, and a HEAD after a 303 stay whole.
INSTANTIATE_TEST_SUITE_P(
    Answers, Whole,
    testing::Values(
        WholeCase{"Complete", 1, [] { return serving(LoopbackServer::answering(answer("", "done"))); }, false,
                  true, "done"},
        WholeCase{"ShortOfItsLength", 1,
                  [] {
                      return serving(
                          LoopbackServer::answering("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart"));
                  },
                  false, false, "part"},
        WholeCase{"BrokenChunking", 1,
                  [] {
                      return serving(
                          LoopbackServer::answering("HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                                                    "chunked\r\n\r\n4\r\npart\r\nzz\r\nmore\r\n0\r\n\r\n"));
                  },
                  false, false, "part"},
        WholeCase{"ChunkedCutShort", 1,
                  [] {
                      return serving(LoopbackServer::answering(
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\npart\r\n"));
                  },
                  false, false, "part"},
        // Without a declared length the body ends with the connection: whole after an orderly close,
        // not after a reset.
        WholeCase{
            "UnlengthedClosedInOrder", 0,
            [] { return serving(LoopbackServer::answering("HTTP/1.1 200 OK\r\n\r\nrecord 1|record 2|")); },
            false, true, "record 1|record 2|"},
        WholeCase{"UnlengthedCutByAReset", 0,
                  [] {
                      return serving([](const std::string&, RawConnection& connection) {
                          connection.send("HTTP/1.1 200 OK\r\n\r\nrecord 1|record");
                          std::this_thread::sleep_for(std::chrono::milliseconds(100));
                          connection.reset();
                      });
                  },
                  false, false, "record 1|record"},
        WholeCase{"PostTurnedIntoGetBy302", 1, [] { return redirecting("302 Found", samePlace); }, false,
                  false, "done"},
        WholeCase{"PostTurnedIntoGetBy301", 1, [] { return redirecting("301 Moved Permanently", samePlace); },
                  false, false, "done"},
        WholeCase{"PutTurnedIntoGetBy303", 3, [] { return redirecting("303 See Other", samePlace); }, false,
                  false, "done"},
        WholeCase{"PostKeptBy307", 1, [] { return redirecting("307 Temporary Redirect", samePlace); }, false,
                  true, "done"},
        WholeCase{"PostSentOnBy307WithoutItsBody", 1,
                  [] { return redirecting("307 Temporary Redirect", anotherServer); }, false, false, "done"},
        WholeCase{"RedirectNotFollowed", 1, [] { return redirecting("302 Found", samePlace); }, true, true,
                  "moved"},
        WholeCase{"HeadRedirected", 2, [] { return redirecting("303 See Other", samePlace); }, false, true,
                  ""}),
    [](const testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// A line with no colon is refused with the 710 message, and the call returns "".
TEST(WebFetch, RefusesExtraHeadersThatAreNoHeaderLines) {
    std::string statusText;
    EXPECT_EQ(WebFetch({.url = "http://127.0.0.1:1/", .extraHeaders = "no colon\r\n", .statusText = &statusText}), "");
    EXPECT_EQ(statusText, platform::gbk("710 设置协议头失败!"));
}

// The server answers only after half a second, and a UI-thread timer is queued before the call.
// Finding it run by the time WebFetch returns shows that the wait keeps the event loop turning.
TEST(WebFetch, OnTheUiThreadTheWindowsKeepRunningWhileItWaits) {
    LoopbackServer server([](const std::string&, RawConnection& connection) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        connection.send(answer("", "late"));
    });
    std::string url = server.url();
    bool timerRan = false;
    testing_support::runOnUiThreadLater(20, [&timerRan] { timerRan = true; });
    EXPECT_EQ(WebFetch(url), "late");
    EXPECT_TRUE(timerRan);
}

TEST(WebFetch, OnAWorkerThreadItBlocksPlainly) {
    LoopbackServer server(LoopbackServer::answering(answer("Set-Cookie: w=1\r\n", "worker")));
    std::string url = server.url(), result;
    CookieText cookies;
    // The positional form: method 0 and no body. The answer's w=1 is merged into the worker's
    // cookie text.
    std::thread worker([&] { result = WebFetch(url, 0, "", &cookies); });
    worker.join();
    EXPECT_EQ(result, "worker");
    EXPECT_EQ(cookies, "w=1");
}

}  // namespace

namespace {

// The session's cookies come from the server asked alone: a redirect to another origin (another port
// of 127.0.0.1 here) neither sets nor deletes one, while a redirect that stays on the origin does.
struct OriginCase {
    const char* name;
    int method;
    const char* status;
    bool toAnotherOrigin;
    const char* cookiesAfter;
    const char* responseCookies;
};

class CookieOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(CookieOrigin, OnlyTheFirstOriginSetsTheSessionsCookies) {
    const OriginCase& c = GetParam();
    // Sets SID and also keep=deleted. In the same-origin case, the second removes keep from the
    // session.
    const std::string setting =
        answer("Set-Cookie: SID=attacker; path=/\r\nSet-Cookie: keep=deleted\r\n", "done");
    const std::string other = serving(LoopbackServer::answering(setting));
    const std::string url =
        serving([&c, setting, other](const std::string& request, RawConnection& connection) {
            connection.send(request.find(" /start ") != std::string::npos
                                ? answer("Location: " + (c.toAnotherOrigin ? other + "end" : "/end") + "\r\n",
                                         "moved", c.status)
                                : setting);
        }) +
        "start";
    CookieText cookies = "SID=mine; keep=1", responseCookies = untouched;
    // Starts at the opposite of what WebFetch must report, so the check shows it was written.
    bool firstOrigin = c.toAnotherOrigin;
    EXPECT_EQ(WebFetch({.url = url,
                        .method = c.method,
                        .body = "k=v",
                        .cookies = &cookies,
                        .responseCookies = &responseCookies,
                        .firstOrigin = &firstOrigin}),
              "done");
    EXPECT_EQ(cookies, c.cookiesAfter);
    EXPECT_EQ(responseCookies, c.responseCookies);
    EXPECT_EQ(firstOrigin, !c.toAnotherOrigin);
}

// Both cross-origin cases leave the given cookies as they were and give an empty responseCookies.
// On the same origin SID is replaced and keep is dropped by its deleted value.
INSTANTIATE_TEST_SUITE_P(
    Redirects, CookieOrigin,
    testing::Values(OriginCase{"ReportPostBy307ToAnotherOrigin", 1, "307 Temporary Redirect", true,
                               "SID=mine; keep=1", ""},
                    OriginCase{"LoginInfoBy302ToAnotherOrigin", 0, "302 Found", true, "SID=mine; keep=1", ""},
                    OriginCase{"By302OnTheSameOrigin", 0, "302 Found", false, "SID=attacker",
                               "SID=attacker;keep=deleted"}),
    [](const testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

// A cookie with a control character in its name or value stays out of the session, and the requests
// after it carry the session as before.
TEST(WebFetch, ACookieWithAControlCharacterIsNotTaken) {
    // CR, 0x01, DEL and tab each appear in a name or value. Only ok=1 is taken, so a tab counts as
    // a control character here.
    const std::string setting = answer(
        "Set-Cookie: SID=a\rb\r\nSet-Cookie: t\x01=1\r\nSet-Cookie: del=\x7F\r\nSet-Cookie: tab=a\tb\r\n"
        "Set-Cookie: ok=1\r\n",
        "first");
    LoopbackServer server([setting](const std::string& request, RawConnection& connection) {
        connection.send(request.find(" /first ") != std::string::npos ? setting : answer("", "next"));
    });
    CookieText cookies = "SID=mine", responseCookies;
    std::string statusText;
    EXPECT_EQ(
        WebFetch({.url = server.url("/first"), .cookies = &cookies, .responseCookies = &responseCookies}),
        "first");
    EXPECT_EQ(cookies, "ok=1; SID=mine");
    EXPECT_EQ(responseCookies, "ok=1");
    // Two more fetches with the same cookie text. The last of the three recorded requests must
    // carry exactly the session that remained.
    for (int later = 0; later < 2; ++later)
        EXPECT_EQ(WebFetch({.url = server.url("/next"), .cookies = &cookies, .statusText = &statusText}),
                  "next")
            << statusText;
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_NE(server.requests()[2].find("\r\nCookie: ok=1; SID=mine\r\n"), std::string::npos)
        << server.requests()[2];
}

}  // namespace
