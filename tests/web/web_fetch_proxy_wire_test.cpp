// What WebFetch asks of a proxy, seen by a raw server in the proxy's place.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
