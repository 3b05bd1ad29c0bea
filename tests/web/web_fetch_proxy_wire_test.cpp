// What WebFetch asks of a proxy, and on which legs of a redirect, seen by a raw server in the proxy's place.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gbk_literal.h"
#include "tests/support/loopback_server.h"
#include "web/web_fetch.h"

namespace {

using testing_support::LoopbackServer;
using testing_support::RawConnection;
using web::WebFetch;

struct RequestLineCase {
    const char* name;
    const char* url;
    const char* requestLine;
    const char* requestLineNamingPort;  // the same address with its default port written out
};

class ProxyRequestLine : public testing::TestWithParam<RequestLineCase> {};

// A raw server in the proxy's place shows what the proxy is asked: the full address for plain HTTP,
// a tunnel for HTTPS. It asks for credentials first; the Linux transport sends them at once, the
// Windows one when asked, so the last request is the one that carries them.
TEST_P(ProxyRequestLine, AsksTheProxyForTheAddress) {
    const RequestLineCase& c = GetParam();
    LoopbackServer proxy([](const std::string& request, RawConnection& connection) {
        connection.send(request.find("\r\nProxy-Authorization: ") == std::string::npos
                            ? "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n"
                            : "HTTP/1.1 403 Forbidden\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno");
    });
    std::string address = "127.0.0.1:" + std::to_string(proxy.port());
    WebFetch({.url = c.url, .proxy = address, .proxyUser = "agent", .proxyPassword = "secret", .timeoutSeconds = 5});
    auto requests = proxy.requests();
    ASSERT_GE(requests.size(), 1u);
    ASSERT_LE(requests.size(), 2u);
    for (const std::string& request : requests)
        EXPECT_THAT(request.substr(0, request.find("\r\n")),
                    testing::AnyOf(testing::Eq(c.requestLine), testing::Eq(c.requestLineNamingPort)));
    EXPECT_NE(requests.back().find("\r\nProxy-Authorization: Basic YWdlbnQ6c2VjcmV0\r\n"), std::string::npos)
        << requests.back();
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ProxyRequestLine,
    testing::Values(RequestLineCase{"PlainHttp", "http://example.test/a?b=1", "GET http://example.test/a?b=1 HTTP/1.1",
                                    "GET http://example.test:80/a?b=1 HTTP/1.1"},
                    RequestLineCase{"Https", "https://example.test/a?b=1", "CONNECT example.test:443 HTTP/1.1",
                                    "CONNECT example.test:443 HTTP/1.1"}),
    [](const testing::TestParamInfo<RequestLineCase>& info) { return std::string(info.param.name); });

struct LegCase {
    const char* name;
    const char* target;    // where the proxied first leg redirects to
    size_t proxyRequests;  // what the proxy is asked in all
    const char* lastRequestLine;
    const char* lastRequestLineNamingPort;  // the same address with its default port written out
};

class ProxiedRedirect : public testing::TestWithParam<LegCase> {};

// A proxy for an http address carries plain HTTP only: an https leg after a redirect goes direct,
// here to a closed port.
TEST_P(ProxiedRedirect, KeepsThePlainHttpProxyToPlainHttp) {
    const LegCase& c = GetParam();
    std::string target = c.target;
    LoopbackServer proxy([&target](const std::string& request, RawConnection& connection) {
        if (request.substr(0, request.find("\r\n")).find("example.test") != std::string::npos &&
            request.substr(0, request.find("\r\n")).find("/start ") != std::string::npos)
            connection.send("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
        else
            connection.send("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied");
    });
    std::string address = "127.0.0.1:" + std::to_string(proxy.port());
    std::string statusText;
    std::string result = WebFetch({.url = "http://example.test/start",
                                   .proxy = address,
                                   .timeoutSeconds = 5,
                                   .statusText = &statusText});
    auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), c.proxyRequests);
    EXPECT_THAT(requests.back().substr(0, requests.back().find("\r\n")),
                testing::AnyOf(testing::Eq(c.lastRequestLine), testing::Eq(c.lastRequestLineNamingPort)));
    if (c.proxyRequests == 1)
        EXPECT_EQ(statusText, platform::gbk("711 发送请求失败!"));
    else
        EXPECT_EQ(result, "proxied");
}

const std::string closedHttps =
    "https://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort()) + "/b";

INSTANTIATE_TEST_SUITE_P(Legs, ProxiedRedirect,
                         testing::Values(LegCase{"PlainLegThroughTheProxy", "http://elsewhere.test/b", 2,
                                                 "GET http://elsewhere.test/b HTTP/1.1",
                                                 "GET http://elsewhere.test:80/b HTTP/1.1"},
                                         LegCase{"HttpsLegDirect", closedHttps.c_str(), 1,
                                                 "GET http://example.test/start HTTP/1.1",
                                                 "GET http://example.test:80/start HTTP/1.1"}),
                         [](const testing::TestParamInfo<LegCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
