#include "platform/http_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"

namespace {

using platform::HttpFailure;
using platform::HttpRequest;
using platform::sendHttpRequest;
using testing_support::LoopbackServer;
using testing_support::RawConnection;
using testing_support::requestHeaderLines;
using testing_support::sortedHeaderLines;

// Content-Length 2 matches the two body bytes "hi", so a test expecting body "hi" reads the answer
// exactly; Connection: close ends the exchange after it.
const std::string okAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi";

// When valid is false, splitHttpUrl must return no value and the remaining fields are ignored.
struct UrlCase {
    const char* url;
    bool valid;
    const char* host;
    int port;
    const char* objectName;
    bool secure;
};

class SplitUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(SplitUrl, GivesHostPortAndObjectName) {
    const UrlCase& c = GetParam();
    auto parts = platform::splitHttpUrl(c.url);
    // ASSERT rather than EXPECT, so a mismatch stops the test before parts is dereferenced.
    ASSERT_EQ(parts.has_value(), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(parts->host, c.host);
    EXPECT_EQ(parts->port, c.port);
    EXPECT_EQ(parts->objectName, c.objectName);
    EXPECT_EQ(parts->secure, c.secure);
}

// The port defaults to 443 or 80 by scheme. The scheme is matched in any case, while the host
// keeps its case. The fragment after '#' is dropped, an IPv6 host keeps its brackets, and a
// missing path becomes "/". An unknown scheme, a missing scheme, an empty host and an empty string
// are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SplitUrl,
    testing::Values(UrlCase{"https://example.com", true, "example.com", 443, "/", true},
                    UrlCase{"https://example.com/a?b=1", true, "example.com", 443, "/a?b=1", true},
                    UrlCase{"http://example.com", true, "example.com", 80, "/", false},
                    UrlCase{"HTTP://Example.com:8080/x/y.htm?k=v&w", true, "Example.com", 8080,
                            "/x/y.htm?k=v&w", false},
                    UrlCase{"http://127.0.0.1:81/p#part", true, "127.0.0.1", 81, "/p", false},
                    UrlCase{"http://[::1]:82/", true, "[::1]", 82, "/", false},
                    UrlCase{"ftp://example.com/", false, "", 0, "", false},
                    UrlCase{"example.com/a", false, "", 0, "", false},
                    UrlCase{"http://", false, "", 0, "", false},
                    UrlCase{"", false, "", 0, "", false}));

struct WireCase {
    const char* name;
    const char* verb;
    const char* body;
    const char* headerLines;
    const char* requestLine;
    // expectedHeaders never lists Host; the test checks the Host line on its own.
    const char* expectedHeaders;  // the whole header block after the request line
};

class Wire : public testing::TestWithParam<WireCase> {};

TEST_P(Wire, CarriesOnlyTheGivenHeadersPlusHostAndLength) {
    const WireCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(okAnswer));
    HttpRequest request;
    std::string url = server.url("/path?q=1");
    request.url = url;
    request.verb = c.verb;
    request.body = c.body;
    request.headerLines = c.headerLines;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    // The request line is everything before the first CRLF.
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), c.requestLine);
    EXPECT_NE(requests[0].find("\r\n" + host), std::string::npos);
    EXPECT_EQ(requestHeaderLines(requests[0]), sortedHeaderLines(c.expectedHeaders));
    // The body is everything after the first blank line, so an empty body leaves an empty
    // substring.
    EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n") + 4), c.body);
}

// Content-Length appears whenever a body is given, and for a bodiless POST as 0, but never for a
// bodiless GET. A later line with the same name in any case replaces the earlier one and keeps its
// own spelling. An empty value is still sent, and a last line without CRLF is completed.
INSTANTIATE_TEST_SUITE_P(
    Requests, Wire,
    testing::Values(
        WireCase{"BareGet", "GET", "", "", "GET /path?q=1 HTTP/1.1", ""},
        WireCase{"PostWithBody", "POST", "a=1&b=2", "X-One: 1\r\n", "POST /path?q=1 HTTP/1.1",
                 "X-One: 1\r\nContent-Length: 7\r\n"},
        WireCase{"EmptyPost", "POST", "", "", "POST /path?q=1 HTTP/1.1", "Content-Length: 0\r\n"},
        WireCase{"PutWithBody", "PUT", "x", "", "PUT /path?q=1 HTTP/1.1", "Content-Length: 1\r\n"},
        WireCase{"GetWithBody", "GET", "zz", "", "GET /path?q=1 HTTP/1.1", "Content-Length: 2\r\n"},
        WireCase{"LaterLineWins", "POST", "b",
                 "content-type: text/plain\r\nAccept: a\r\nContent-Type: application/x-www-form-urlencoded\r\n",
                 "POST /path?q=1 HTTP/1.1",
                 "Content-Type: application/x-www-form-urlencoded\r\nAccept: a\r\nContent-Length: 1\r\n"},
        WireCase{"EmptyValueIsSent", "GET", "", "X-Empty:\r\nX-Full: v\r\n", "GET /path?q=1 HTTP/1.1",
                 "X-Empty:\r\nX-Full: v\r\n"},
        WireCase{"LastLineWithoutLineEnd", "GET", "", "A: 1\r\nB: 2", "GET /path?q=1 HTTP/1.1",
                 "A: 1\r\nB: 2\r\n"}),
    [](const testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// The server declares 50 body bytes but sends none. For HEAD the transport must not wait for them,
// and the header block comes back verbatim, ending in its blank line.
TEST(Transport, HeadReadsNoBody) {
    LoopbackServer server(LoopbackServer::answering("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n"));
    HttpRequest request;
    std::string url = server.url();
    request.url = url;
    request.verb = "HEAD";
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_EQ(response.headerBlock, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n");
    EXPECT_EQ(server.requests().at(0).substr(0, 6), "HEAD /");
}

// Each value breaks one rule: no colon, a bare CR inside a line, or an empty name. The expected
// failure is headersRefused rather than notSent, so the lines are judged before port 1 is ever
// reached.
TEST(Transport, RefusesHeaderLinesThatAreNoHeaders) {
    for (const char* lines : {"no colon here\r\n", "A: 1\rB: 2\r\n", ": nameless\r\n"}) {
        HttpRequest request;
        request.url = "http://127.0.0.1:1/";
        request.headerLines = lines;
        EXPECT_EQ(sendHttpRequest(request).failure, HttpFailure::headersRefused) << lines;
    }
}

TEST(Transport, HeaderBlockHasCrLfLineEnds) {
    // The server ends its lines with bare LF. The header block is expected back with CRLF line
    // ends, while the body byte is untouched.
    LoopbackServer server(LoopbackServer::answering("HTTP/1.1 200 OK\nA: 1\nContent-Length: 1\n\nx"));
    HttpRequest request;
    std::string url = server.url();
    request.url = url;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_EQ(response.headerBlock, "HTTP/1.1 200 OK\r\nA: 1\r\nContent-Length: 1\r\n\r\n");
    EXPECT_EQ(response.body, "x");
}

// Nothing listens on closedLoopbackPort, so the request never goes out and no header block is
// kept.
TEST(Transport, ClosedPortIsNotSent) {
    HttpRequest request;
    std::string url = "http://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort()) + "/";
    request.url = url;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::notSent);
    EXPECT_EQ(response.headerBlock, "");
}

// An unsupported scheme fails as badUrl before any connection is attempted.
TEST(Transport, BadAddressIsBadUrl) {
    HttpRequest request;
    request.url = "gopher://x/";
    EXPECT_EQ(sendHttpRequest(request).failure, HttpFailure::badUrl);
}

struct FaultCase {
    const char* name;
    // Scripts the server side of the connection once the request has arrived; returning from it
    // ends the server's part.
    std::function<void(RawConnection&)> play;
    HttpFailure failure;
    const char* headerBlock;
    const char* body;
};

class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, KeepsWhatArrivedBeforeIt) {
    const FaultCase& c = GetParam();
    LoopbackServer server([&c](const std::string&, RawConnection& connection) { c.play(connection); });
    HttpRequest request;
    std::string url = server.url();
    request.url = url;
    // A 1000 ms timeout. The trickle case sends six bytes 400 ms apart, 2400 ms in all, and still
    // must succeed, so the limit applies to each wait, not to the whole call.
    request.timeoutMilliseconds = 1000;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, c.failure);
    EXPECT_EQ(response.headerBlock, c.headerBlock);
    EXPECT_EQ(response.body, c.body);
}

// Declares 100 body bytes but carries only the 10 of "first part", leaving the body 90 bytes
// short.
const char* halfAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part";

INSTANTIATE_TEST_SUITE_P(
    Servers, Fault,
    testing::Values(
        FaultCase{"ResetMidBody",
                  [](RawConnection& c) {
                      c.send(halfAnswer);
                      // The pause lets the 10 bytes arrive before the reset, so the response can
                      // keep them.
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                      c.reset();
                  },
                  HttpFailure::readBroken, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "first part"},
        FaultCase{"ClosedMidBody", [](RawConnection& c) { c.send(halfAnswer); }, HttpFailure::readBroken,
                  "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "first part"},
        FaultCase{"StallsMidBody",
                  [](RawConnection& c) {
                      c.send(halfAnswer);
                      // The server stops sending and holds the connection open, so the client's
                      // timeout ends the read.
                      c.stall(10);
                  },
                  HttpFailure::readBroken, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "first part"},
        FaultCase{"StallsBeforeAnswer", [](RawConnection& c) { c.stall(10); }, HttpFailure::noAnswer, "", ""},
        FaultCase{"StallsInHeaders",
                  [](RawConnection& c) {
                      // The header block lacks its closing blank line, so a stall here leaves no
                      // complete headers. The expected result is noAnswer with an empty header
                      // block: partial headers are not kept.
                      c.send("HTTP/1.1 200 OK\r\nA: 1\r\n");
                      c.stall(10);
                  },
                  HttpFailure::noAnswer, "", ""},
        FaultCase{"ClosesWithoutAnswer", [](RawConnection&) {}, HttpFailure::noAnswer, "", ""},
        FaultCase{"ResetsWithoutAnswer", [](RawConnection& c) { c.reset(); }, HttpFailure::noAnswer, "", ""},
        FaultCase{"TricklesLongerThanTheTimeOut",
                  [](RawConnection& c) {
                      c.send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n");
                      // Each byte waits 400 ms, well under the 1000 ms timeout per gap.
                      for (char byte : std::string("abcdef")) {
                          std::this_thread::sleep_for(std::chrono::milliseconds(400));
                          c.send(std::string(1, byte));
                      }
                  },
                  HttpFailure::none, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n", "abcdef"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The 302's own headers and "moved" body are not returned when its target cannot be reached. The
// whole response is empty with notSent, as if nothing had been sent.
TEST(Transport, ARedirectToAClosedPortIsNotSent) {
    std::string next = "http://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort()) + "/next";
    LoopbackServer server(
        LoopbackServer::answering("HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nLocation: " + next +
                                  "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved"));
    HttpRequest request;
    std::string url = server.url();
    request.url = url;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::notSent);
    EXPECT_EQ(response.headerBlock, "");
    EXPECT_EQ(response.body, "");
}

struct LegCase {
    const char* name;
    const char* verb;
    const char* status;
    const char* nextRequestLine;
    const char* nextBody;
    // Whether the response reports that the caller's body was not carried to the second leg.
    bool bodyDropped;
};

class RedirectLeg : public testing::TestWithParam<LegCase> {};

TEST_P(RedirectLeg, TakesTheVerbAndBodyItsStatusLeaves) {
    const LegCase& c = GetParam();
    std::string status = c.status;
    // The spaces around /start match the request line's target exactly. Any later request gets
    // okAnswer.
    LoopbackServer server([&status](const std::string& request, RawConnection& connection) {
        if (request.find(" /start ") != std::string::npos)
            connection.send("HTTP/1.1 " + status + "\r\nLocation: /next\r\nContent-Length: 5\r\n\r\nmoved");
        else
            connection.send(okAnswer);
    });
    HttpRequest request;
    std::string url = server.url("/start");
    request.url = url;
    request.verb = c.verb;
    request.body = "a=1";
    // Basic credentials are the base64 of "user:pass", the value the check below looks for on the
    // second leg.
    request.userName = "user";
    request.password = "pass";
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_EQ(response.bodyDropped, c.bodyDropped);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, requests[1].find(" HTTP/1.1")), c.nextRequestLine);
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), c.nextBody);
    // The same server keeps the credentials.
    EXPECT_NE(requests[1].find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos)
        << requests[1];
}

// A 301 or 302 turns POST into GET and drops its body, and a 303 turns any verb but HEAD into GET
// without a body. A GET following a 302 keeps its body, and 307 and 308 keep both verb and body.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RedirectLeg,
    testing::Values(
        LegCase{"Post302BecomesGet", "POST", "302 Found", "GET /next", "", true},
        LegCase{"Post301BecomesGet", "POST", "301 Moved Permanently", "GET /next", "", true},
        LegCase{"Put303BecomesGet", "PUT", "303 See Other", "GET /next", "", true},
        LegCase{"Get303DropsTheBodyAGetSends", "GET", "303 See Other", "GET /next", "", true},
        LegCase{"Get302KeepsTheBody", "GET", "302 Found", "GET /next", "a=1", false},
        LegCase{"Head303StaysHead", "HEAD", "303 See Other", "HEAD /next", "", false},
        LegCase{"Post307KeepsVerbAndBody", "POST", "307 Temporary Redirect", "POST /next", "a=1", false},
        LegCase{"Put308KeepsVerbAndBody", "PUT", "308 Permanent Redirect", "PUT /next", "a=1", false}),
    [](const testing::TestParamInfo<LegCase>& info) { return std::string(info.param.name); });

// The 302 points at another server on another port. The Authorization line goes to the first
// server only.
TEST(Transport, CredentialsStayWithTheFirstServer) {
    LoopbackServer other(LoopbackServer::answering(okAnswer));
    LoopbackServer first(LoopbackServer::answering("HTTP/1.1 302 Found\r\nLocation: " + other.url("/next") +
                                                   "\r\nContent-Length: 0\r\n\r\n"));
    HttpRequest request;
    std::string url = first.url();
    request.url = url;
    request.userName = "user";
    request.password = "pass";
    EXPECT_EQ(sendHttpRequest(request).failure, HttpFailure::none);
    EXPECT_NE(first.requests().at(0).find("\r\nAuthorization: "), std::string::npos);
    EXPECT_EQ(other.requests().at(0).find("\r\nAuthorization: "), std::string::npos);
}

// samePlace is a relative path on the first server, and otherPort is the second server. otherHost
// names localhost with the first server's own port, reaching the same listener under another host
// name.
enum class Target { samePlace, otherPort, otherHost };

struct OriginCase {
    const char* name;
    Target target;
    const char* nextHeaders;  // the second leg's header lines besides Host
    const char* nextBody;
    bool bodyDropped;
};

class RedirectOrigin : public testing::TestWithParam<OriginCase> {};

// The caller's Cookie and Authorization lines and the body belong to the first address's scheme,
// host and port; a 307 keeps verb and body only there.
TEST_P(RedirectOrigin, KeepsTheCallersCredentialsAndBodyAtTheFirstOrigin) {
    const OriginCase& c = GetParam();
    LoopbackServer other(LoopbackServer::answering(okAnswer));
    std::string target;
    // target is captured by reference and filled in after the server starts, because it needs
    // first.port().
    LoopbackServer first([&target](const std::string& request, RawConnection& connection) {
        if (request.find(" /start ") != std::string::npos)
            connection.send("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target +
                            "\r\nContent-Length: 0\r\n\r\n");
        else
            connection.send(okAnswer);
    });
    const std::string port = std::to_string(first.port());
    target = c.target == Target::samePlace   ? "/next"
             : c.target == Target::otherPort ? other.url("/next")
                                             : "http://localhost:" + port + "/next";
    HttpRequest request;
    std::string url = first.url("/start");
    request.url = url;
    request.verb = "POST";
    request.body = "a=1";
    // Cookie and Authorization come from the caller and are bound to the first origin. X-Keep
    // carries no such binding and is expected on every leg.
    request.headerLines = "Cookie: sid=1\r\nAuthorization: Bearer t\r\nX-Keep: 1\r\n";
    request.cookieEngine = true;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_EQ(response.body, "hi");
    EXPECT_EQ(response.bodyDropped, c.bodyDropped);
    auto requests = first.requests();
    // The otherHost leg lands on first and the otherPort leg on other, so merging both lists gives
    // exactly two requests either way.
    for (const std::string& request : other.requests()) requests.push_back(request);
    ASSERT_EQ(requests.size(), 2u);
    // The 307 keeps POST even across origins. Only the body is withheld, so Content-Length: 0 goes
    // out.
    EXPECT_EQ(requests[1].substr(0, requests[1].find(" HTTP/1.1")), "POST /next");
    EXPECT_EQ(requestHeaderLines(requests[1]), sortedHeaderLines(c.nextHeaders));
    EXPECT_EQ(requests[1].substr(requests[1].find("\r\n\r\n") + 4), c.nextBody);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RedirectOrigin,
    testing::Values(
        OriginCase{"SamePlace", Target::samePlace,
                   "Cookie: sid=1\r\nAuthorization: Bearer t\r\nX-Keep: 1\r\nContent-Length: 3\r\n", "a=1",
                   false},
        OriginCase{"OtherPort", Target::otherPort, "X-Keep: 1\r\nContent-Length: 0\r\n", "", true},
        OriginCase{"OtherHost", Target::otherHost, "X-Keep: 1\r\nContent-Length: 0\r\n", "", true}),
    [](const testing::TestParamInfo<OriginCase>& info) { return std::string(info.param.name); });

// The transport's own cookies go where their host set them: the second host gets none of the first
// one's, nor the caller's Cookie line, but its own on the leg after it set them.
TEST(Transport, CookiesSetDuringTheCallStayWithTheirHost) {
    // /set sets cookie b=2 and redirects to /end on this same server. Every other path gets
    // okAnswer.
    LoopbackServer second([](const std::string& request, RawConnection& connection) {
        if (request.find(" /set ") != std::string::npos)
            connection.send("HTTP/1.1 302 Found\r\nSet-Cookie: b=2; path=/\r\nLocation: /end\r\n"
                            "Content-Length: 0\r\n\r\n");
        else
            connection.send(okAnswer);
    });
    std::string next = "http://localhost:" + std::to_string(second.port()) + "/set";
    LoopbackServer first(
        LoopbackServer::answering("HTTP/1.1 302 Found\r\nSet-Cookie: a=1; path=/\r\nLocation: " + next +
                                  "\r\nContent-Length: 0\r\n\r\n"));
    HttpRequest request;
    std::string url = first.url();
    request.url = url;
    request.headerLines = "Cookie: sid=1\r\n";
    request.cookieEngine = true;
    EXPECT_EQ(sendHttpRequest(request).failure, HttpFailure::none);
    // The caller's own Cookie line reaches the first host unchanged.
    EXPECT_NE(first.requests().at(0).find("\r\nCookie: sid=1\r\n"), std::string::npos);
    auto requests = second.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The leg to /set carries neither the first host's a=1 nor the caller's sid=1.
    EXPECT_EQ(requests[0].find("\r\nCookie:"), std::string::npos) << requests[0];
    // The leg to /end carries the b=2 this host set on the leg before.
    EXPECT_NE(requests[1].find("\r\nCookie: b=2\r\n"), std::string::npos) << requests[1];
}

struct TrailerCase {
    const char* name;
    const char* answer;
    bool followRedirects;
    const char* headerBlock;
    const char* body;
};

class Trailers : public testing::TestWithParam<TrailerCase> {};

// Trailers after a chunked body are no header lines: nothing in them is the answer's header block,
// a redirect or a declared length.
TEST_P(Trailers, AreNoPartOfTheHeaderBlock) {
    const TrailerCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(c.answer));
    HttpRequest request;
    std::string url = server.url();
    request.url = url;
    request.followRedirects = c.followRedirects;
    // A cap of 10 bytes: if the trailer's Content-Length of 99999999 counted as the answer's
    // length, the call would fail as bodyTooLarge instead.
    request.maxBodyBytes = 10;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_EQ(response.headerBlock, c.headerBlock);
    EXPECT_EQ(response.body, c.body);
    // One request only: a Location in the trailers is never followed, and neither is the 302 when
    // followRedirects is off.
    EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Trailers,
    testing::Values(
        TrailerCase{
            "CookieLocationAndLength",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nSet-Cookie: t=1\r\n"
            "Location: /elsewhere\r\nContent-Length: 99999999\r\n\r\n",
            true, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "hello"},
        TrailerCase{
            "LocationOfARedirectNotFollowed",
            "HTTP/1.1 302 Found\r\nLocation: /a\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nmoved\r\n0\r\n"
            "Location: /b\r\nSet-Cookie: t=1\r\n\r\n",
            false, "HTTP/1.1 302 Found\r\nLocation: /a\r\nTransfer-Encoding: chunked\r\n\r\n", "moved"},
        TrailerCase{"EmptyBody",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nSet-Cookie: t=1\r\n"
                    "Content-Length: 99999999\r\n\r\n",
                    true, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", ""}),
    [](const testing::TestParamInfo<TrailerCase>& info) { return std::string(info.param.name); });

struct CapCase {
    const char* name;
    const char* verb;
    const char* answer;
    HttpFailure failure;
    const char* body;
};

class BodyCap : public testing::TestWithParam<CapCase> {};

TEST_P(BodyCap, RefusesABodyPastIt) {
    const CapCase& c = GetParam();
    LoopbackServer server(LoopbackServer::answering(c.answer));
    HttpRequest request;
    std::string url = server.url();
    request.url = url;
    request.verb = c.verb;
    // The cap is 10 bytes: 11 bytes are refused however the length is conveyed, and exactly 10 are
    // accepted.
    request.maxBodyBytes = 10;
    auto response = sendHttpRequest(request);
    EXPECT_EQ(response.failure, c.failure);
    EXPECT_EQ(response.body, c.body);
    // The header block is empty exactly when the body was refused, so a refused answer keeps no
    // headers.
    EXPECT_EQ(response.headerBlock.empty(), c.failure == HttpFailure::bodyTooLarge);
}

// The chunked body totals 6 + 5 = 11 bytes, one past the cap. HEAD passes despite declaring 50
// bytes because no body is read.
INSTANTIATE_TEST_SUITE_P(
    Answers, BodyCap,
    testing::Values(
        CapCase{"Declared", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n0123456789a",
                HttpFailure::bodyTooLarge, ""},
        CapCase{"Undeclared", "GET", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n0123456789a",
                HttpFailure::bodyTooLarge, ""},
        CapCase{"Chunked", "GET",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n012345\r\n5\r\n6789a\r\n0\r\n\r\n",
                HttpFailure::bodyTooLarge, ""},
        CapCase{"ExactlyTheCap", "GET", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n0123456789",
                HttpFailure::none, "0123456789"},
        CapCase{"HeadDeclaringMore", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n",
                HttpFailure::none, ""}),
    [](const testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

// On a thread other than the UI thread the call simply returns its response. join() comes before
// the response is read, so the worker's write is complete.
TEST(Transport, WorkerThreadBlocksPlainly) {
    LoopbackServer server(LoopbackServer::answering(okAnswer));
    std::string url = server.url();
    platform::HttpResponse response;
    std::thread worker([&] {
        HttpRequest request;
        request.url = url;
        response = sendHttpRequest(request);
    });
    worker.join();
    EXPECT_EQ(response.failure, HttpFailure::none);
    EXPECT_EQ(response.body, "hi");
}

}  // namespace
