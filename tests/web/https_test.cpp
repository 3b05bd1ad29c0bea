// HTTPS on loopback servers whose certificates the test makes: a server whose certificate fails
// verification, or that speaks nothing newer than TLS 1.1, is refused in the handshake, before the
// request goes out; and an https answer never leads to plain http.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gbk_literal.h"
#include "platform/http_transport.h"
#include "tests/support/https_test_servers.h"
#include "tests/support/loopback_server.h"
#include "web/web_fetch.h"

namespace {

using platform::HttpFailure;
using platform::HttpRequest;
using platform::sendHttpRequest;
using testing_support::HttpsServer;
using testing_support::LoopbackServer;
using web::CookieText;
using web::WebFetch;

const std::string untouched = "(untouched)";

const testing_support::HttpsTestServers& servers() {
    return testing_support::httpsTestServers();
}

struct ServerCase {
    const char* name;
    HttpsServer server;
    bool accepted;
};

class Server : public testing::TestWithParam<ServerCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(servers().ready()) << servers().problem(); }
};

// The cookies make the Windows transport check revocation too, against the test authority's list.
TEST_P(Server, IsVerifiedBeforeAnythingIsSent) {
    const ServerCase& c = GetParam();
    HttpRequest request;
    std::string url = servers().url(c.server);
    request.url = url;
    request.headerLines = "Cookie: a=1\r\n";
    request.cookieEngine = true;
    request.timeoutMilliseconds = 10000;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, c.accepted ? HttpFailure::none : HttpFailure::handshakeFailed);
    EXPECT_EQ(response.body, c.accepted ? "page cookie=a=1 authorization= body=" : "");
    EXPECT_EQ(response.headerBlock.empty(), !c.accepted);
}

TEST_P(Server, ThatFailsLeavesEverythingButTheMessage) {
    const ServerCase& c = GetParam();
    std::string url = servers().url(c.server);
    CookieText cookies = "a=1", responseCookies = untouched;
    std::string responseHeaders = untouched, location = untouched, statusText = untouched, bytes = untouched;
    bool whole = !c.accepted;
    std::string result = WebFetch({.url = url,
                                   .cookies = &cookies,
                                   .responseCookies = &responseCookies,
                                   .responseHeaders = &responseHeaders,
                                   .timeoutSeconds = 10,
                                   .location = &location,
                                   .statusText = &statusText,
                                   .responseBytes = &bytes,
                                   .whole = &whole});
    EXPECT_EQ(whole, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(result, "page cookie=a=1 authorization= body=");
        EXPECT_EQ(statusText, "200 OK");
        EXPECT_EQ(cookies, "s=2; a=1");
        return;
    }
    EXPECT_EQ(result, "");
    EXPECT_EQ(statusText, platform::gbk("711 发送请求失败!"));
    EXPECT_EQ(cookies, "a=1");
    for (const std::string* out : {&responseCookies, &responseHeaders, &location, &bytes})
        EXPECT_EQ(*out, untouched);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, Server,
    testing::Values(ServerCase{"IssuedForThisHostByATrustedAuthority", HttpsServer::trusted, true},
                    ServerCase{"SignedByItself", HttpsServer::selfSigned, false},
                    ServerCase{"Expired", HttpsServer::expired, false},
                    ServerCase{"IssuedForAnotherHost", HttpsServer::otherHost, false},
                    ServerCase{"SpeakingTls11AtMost", HttpsServer::tls11Only, false}),
    [](const testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

class Https : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(servers().ready()) << servers().problem(); }
};

#ifdef _WIN32
constexpr bool checksRevocationWithCookies = true;
#else
// libcurl fetches no list of revoked certificates, so the Linux transport has none to check against.
constexpr bool checksRevocationWithCookies = false;
#endif

// The Windows transport checks revocation for the requests that carry the session's cookies.
TEST_F(Https, ARevokedCertificateIsRefusedWhereRevocationIsChecked) {
    const std::string url = servers().url(HttpsServer::revoked);
    for (bool cookies : {false, true}) {
        HttpRequest request;
        request.url = url;
        request.cookieEngine = cookies;
        request.timeoutMilliseconds = 10000;
        const bool refused = cookies && checksRevocationWithCookies;
        auto response = sendHttpRequest(request);
        EXPECT_EQ(response.failure, refused ? HttpFailure::handshakeFailed : HttpFailure::none) << cookies;
        EXPECT_EQ(response.body, refused ? "" : "page cookie= authorization= body=") << cookies;
    }
}

// The file that SSLKEYLOGFILE names as the process starts, removed before anything could write it.
const std::string keyLogFile = [] {
    const char* file = std::getenv("SSLKEYLOGFILE");
    if (file == nullptr) return std::string();
    std::remove(file);
    return std::string(file);
}();

// libcurl writes the secrets of every TLS session to the file that SSLKEYLOGFILE names when it starts
// with the variable set, and anyone with that file reads the session's cookies off the network. The
// transport takes the variable out of the environment before its first TLS set-up: no file is made.
// The Linux test runs with the variable set (tests/CMakeLists.txt); WinHttp has no such variable.
TEST_F(Https, NoSessionSecretGoesToAFileTheEnvironmentNames) {
    if (keyLogFile.empty()) GTEST_SKIP() << "SSLKEYLOGFILE is not set for this run";
    HttpRequest request;
    const std::string url = servers().url(HttpsServer::trusted);
    request.url = url;
    request.timeoutMilliseconds = 10000;
    EXPECT_EQ(sendHttpRequest(request).failure, HttpFailure::none);
    EXPECT_EQ(std::getenv("SSLKEYLOGFILE"), nullptr);
    EXPECT_FALSE(std::ifstream(keyLogFile).is_open()) << keyLogFile;
}

// A redirect from https to http is not followed: its own answer is the answer, as if redirects were off.
TEST_F(Https, ARedirectToPlainHttpIsTheAnswer) {
    LoopbackServer plain(LoopbackServer::answering("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nplain"));
    const std::string target = plain.url("/next");
    const std::string url = servers().url(HttpsServer::trusted, "/redirect?to=" + target);
    HttpRequest request;
    request.url = url;
    request.verb = "POST";
    request.body = "a=1";
    request.timeoutMilliseconds = 10000;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_TRUE(response.headerBlock.starts_with("HTTP/1.1 302 Found\r\n")) << response.headerBlock;
    EXPECT_NE(response.headerBlock.find("\r\nLocation: " + target + "\r\n"), std::string::npos)
        << response.headerBlock;
    EXPECT_EQ(response.body, "moved");
    EXPECT_FALSE(response.bodyDropped);
    EXPECT_TRUE(plain.requests().empty());

    std::string statusText, location;
    bool whole = false;
    EXPECT_EQ(WebFetch({.url = url,
                        .timeoutSeconds = 10,
                        .location = &location,
                        .statusText = &statusText,
                        .whole = &whole}),
              "moved");
    EXPECT_EQ(statusText, "302 Found");
    EXPECT_EQ(location, target);
    EXPECT_TRUE(whole);
    EXPECT_TRUE(plain.requests().empty());
}

// From http to https is followed, and is another origin: the caller's credentials and body stay behind.
TEST_F(Https, ARedirectToHttpsIsAnotherOrigin) {
    const std::string target = servers().url(HttpsServer::trusted);
    LoopbackServer plain(LoopbackServer::answering("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target +
                                                   "\r\nContent-Length: 0\r\n\r\n"));
    HttpRequest request;
    const std::string url = plain.url();
    request.url = url;
    request.verb = "POST";
    request.body = "a=1";
    request.headerLines = "Cookie: sid=1\r\nAuthorization: Bearer t\r\n";
    request.cookieEngine = true;
    request.timeoutMilliseconds = 10000;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_EQ(response.body, "page cookie= authorization= body=");
    EXPECT_TRUE(response.bodyDropped);
    ASSERT_EQ(plain.requests().size(), 1u);
    EXPECT_NE(plain.requests()[0].find("\r\nCookie: sid=1\r\n"), std::string::npos);
}

}  // namespace

namespace {

// An answer without a declared length ends with its connection: it is whole only when the server
// closed it cleanly, with TLS's close_notify. A connection that just stops leaves half a record.
TEST(HttpsWithoutLength, IsWholeOnlyWhenTheServerClosedTheSessionCleanly) {
    ASSERT_TRUE(servers().ready()) << servers().problem();
    struct {
        const char* path;
        HttpFailure failure;
        const char* body;
        bool whole;
    } const cases[] = {{"/unlengthed", HttpFailure::none, "record 1|record 2|", true},
                       {"/unlengthed?cut=1", HttpFailure::readBroken, "record 1|record", false}};
    for (const auto& c : cases) {
        const std::string url = servers().url(HttpsServer::trusted, c.path);
        HttpRequest request;
        request.url = url;
        request.timeoutMilliseconds = 10000;
        auto response = sendHttpRequest(request);
        EXPECT_EQ(response.failure, c.failure) << c.path;
        EXPECT_EQ(response.body, c.body) << c.path;
        bool whole = !c.whole;
        EXPECT_EQ(WebFetch({.url = url, .timeoutSeconds = 10, .whole = &whole}), c.body) << c.path;
        EXPECT_EQ(whole, c.whole) << c.path;
    }
}

}  // namespace
