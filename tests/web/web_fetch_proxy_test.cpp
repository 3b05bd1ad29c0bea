// WebFetch through a real HTTP proxy (tinyproxy) on loopback, and nothing of the proxy variables of the
// environment: neither a proxy when none is given nor an exception to the one given.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/gbk_literal.h"
#include "tests/support/http_test_server.h"
#include "tests/support/loopback_server.h"
#include "web/web_fetch.h"

namespace {

using testing_support::HttpTestServer;
using testing_support::LoopbackServer;
using web::WebFetch;

// CarriesPlainHttp skips itself when no file exists at this path, and Tinyproxy starts this same
// path, so one constant decides both.
const char* tinyproxyBinary = "/usr/bin/tinyproxy";

// A tinyproxy of the test's own on a free loopback port, with Basic credentials when given.
class Tinyproxy {
public:
    // Writes a config into its own temporary directory, starts tinyproxy on it, then polls the
    // port up to 100 times, 50 ms apart. That gives about five seconds before ready() stays false.
    // If the config file cannot be opened it returns before starting anything, so ready() stays
    // false and the test's ASSERT fails instead of waiting.
    explicit Tinyproxy(const std::string& credentials = "") {
        // A loopback port with nothing listening on it, which the config then tells tinyproxy to
        // bind.
        port_ = testing_support::closedLoopbackPort();
        QString config = directory_.filePath("tinyproxy.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        // Only loopback clients are allowed. BasicAuth takes "user password", so the cases' "agent
        // secret" means user agent with password secret. DisableViaHeader No keeps the Via header
        // that the /via route echoes back.
        std::string text = "Port " + std::to_string(port_) + "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 10\n"
                           "MaxClients 8\nLogLevel Critical\nDisableViaHeader No\n" +
                           (credentials.empty() ? "" : "BasicAuth " + credentials + "\n");
        file.write(text.c_str());
        file.close();
        // "-d" keeps tinyproxy in the foreground as the QProcess's own child, so kill() in the
        // destructor ends it.
        process_.start(tinyproxyBinary, {"-d", "-c", config});
        // Stops at the first attempt that connects. The sleep comes only after a failed attempt,
        // so a quick start costs no wait.
        for (int attempt = 0; attempt < 100 && !ready_; ++attempt) {
            ready_ = testing_support::loopbackPortAccepts(port_);
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // Ends the process and waits up to two seconds before the members go, the temporary directory
    // with its config among them.
    ~Tinyproxy() {
        process_.kill();
        process_.waitForFinished(2000);
    }
    bool ready() const { return ready_; }
    // Host and port with no scheme, the form WebFetch takes as its proxy.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    QTemporaryDir directory_;
    QProcess process_;
    int port_ = 0;
    bool ready_ = false;
};

// /via echoes the request's Via header. Only a request that passed through tinyproxy has one, so
// the body shows whether the proxy carried it.
void echoRoutes(httplib::Server& server) {
    server.Get("/via", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("via=" + request.get_header_value("Via"), "text/plain");
    });
}

struct ProxyCase {
    const char* name;
    const char* proxyCredentials;  // tinyproxy's BasicAuth, "" for none
    const char* proxyUser;
    const char* proxyPassword;
    // The statusText WebFetch must report for this case.
    const char* status;
    // Whether the request must reach the server, which the "via=" echo in the result shows.
    bool reachesServer;
};

class RealProxy : public testing::TestWithParam<ProxyCase> {};

TEST_P(RealProxy, CarriesPlainHttp) {
    if (!QFile::exists(tinyproxyBinary)) GTEST_SKIP() << "tinyproxy is not installed";
    const ProxyCase& c = GetParam();
    HttpTestServer server;
    echoRoutes(server.server());
    server.start();
    // An empty proxyCredentials adds no BasicAuth line, so the Open case runs a proxy that asks
    // for nothing.
    Tinyproxy proxy(c.proxyCredentials);
    ASSERT_TRUE(proxy.ready());
    std::string statusText;
    std::string result = WebFetch({.url = "http://" + server.host() + "/via", .proxy = proxy.address(), .proxyUser = c.proxyUser,
                                   .proxyPassword = c.proxyPassword, .timeoutSeconds = 5, .statusText = &statusText});
    EXPECT_EQ(statusText, c.status);
    // Where tinyproxy refuses, the result holds its error page, never the server's "via=" echo.
    if (c.reachesServer)
        EXPECT_NE(result.find("via=1.1 "), std::string::npos) << result;  // tinyproxy's Via line
    else
        EXPECT_EQ(result.find("via="), std::string::npos) << result;
}

// The lambda gives each instance its case name, so failures read as
// Tinyproxy/RealProxy.WrongCredentials and so on.
INSTANTIATE_TEST_SUITE_P(
    Tinyproxy, RealProxy,
    testing::Values(ProxyCase{"Open", "", "", "", "200 OK", true},
                    ProxyCase{"RightCredentials", "agent secret", "agent", "secret", "200 OK", true},
                    // tinyproxy answers a wrong pair with 401 and a missing one with 407.
                    ProxyCase{"WrongCredentials", "agent secret", "agent", "wrong", "401 Unauthorized", false},
                    ProxyCase{"NoCredentials", "agent secret", "", "", "407 Proxy Authentication Required", false}),
    [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// A raw server in a proxy's place that refuses whatever it is asked.
LoopbackServer::Script refusingProxy() {
    // Every request gets 403 with body "no". Any request WebFetch wrongly sent this way therefore
    // shows up in its requests().
    return LoopbackServer::answering(
        "HTTP/1.1 403 Forbidden\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno");
}

// One environment variable set for the life of the object, then as it was.
class EnvironmentVariable {
  public:
    // Saves the earlier value only when one exists, then overwrites, because setenv's last
    // argument is 1.
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        setenv(name, value.c_str(), 1);
    }
    // Restores the saved value, or unsets a name that had none, so no case leaks its variable into
    // the next.
    ~EnvironmentVariable() {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Copying is deleted, so two objects never restore the same name twice.
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    // Kept as the caller's pointer, so the name must outlive the object; the cases pass string
    // literals.
    const char* name_;
    std::optional<std::string> before_;
};

struct EnvironmentCase {
    const char* variable;
    bool secure;  // an https address on a closed port: a direct connect is refused
};

class EnvironmentProxy : public testing::TestWithParam<EnvironmentCase> {};

// The variable points at the refusing proxy, and WebFetch gets no proxy of its own. It must go
// direct, so the proxy must see no request at all.
TEST_P(EnvironmentProxy, IsNotUsedWhenTheProxyIsEmpty) {
    const EnvironmentCase& c = GetParam();
    LoopbackServer proxy(refusingProxy());
    LoopbackServer server(
        LoopbackServer::answering("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndirect"));
    EnvironmentVariable variable(c.variable, "http://127.0.0.1:" + std::to_string(proxy.port()));
    // An https_proxy-type variable would apply only to https. So those cases fetch https from a
    // closed port, where going direct can only fail with the 711 message.
    std::string url = c.secure
                          ? "https://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort()) + "/"
                          : server.url();
    std::string statusText;
    std::string result = WebFetch({.url = url, .timeoutSeconds = 5, .statusText = &statusText});
    EXPECT_TRUE(proxy.requests().empty());
    if (c.secure) {
        EXPECT_EQ(statusText, platform::gbk("711 发送请求失败!"));
    } else {
        EXPECT_EQ(result, "direct");
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

// http_proxy and both ALL_PROXY spellings are tried on plain HTTP; both HTTPS_PROXY spellings are
// tried on an https address.
INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentProxy,
    testing::Values(EnvironmentCase{"http_proxy", false}, EnvironmentCase{"ALL_PROXY", false},
                    EnvironmentCase{"all_proxy", false}, EnvironmentCase{"HTTPS_PROXY", true},
                    EnvironmentCase{"https_proxy", true}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.variable); });

struct ExceptionCase {
    const char* variable;
    const char* value;
};

class EnvironmentProxyException : public testing::TestWithParam<ExceptionCase> {};

// Here the proxy answers "proxied" and the server "direct". A NO_PROXY covering the server must
// still leave the explicit proxy in use.
TEST_P(EnvironmentProxyException, DoesNotBypassTheGivenProxy) {
    const ExceptionCase& c = GetParam();
    LoopbackServer proxy(LoopbackServer::answering(
        "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied"));
    LoopbackServer server(
        LoopbackServer::answering("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndirect"));
    EnvironmentVariable variable(c.variable, c.value);
    EXPECT_EQ(
        WebFetch(
            {.url = server.url(), .proxy = "127.0.0.1:" + std::to_string(proxy.port()), .timeoutSeconds = 5}),
        "proxied");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(proxy.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Variables, EnvironmentProxyException,
                         testing::Values(ExceptionCase{"NO_PROXY", "127.0.0.1"},
                                         ExceptionCase{"no_proxy", "*"}, ExceptionCase{"NO_PROXY", "*"}),
                         [](const testing::TestParamInfo<ExceptionCase>& info) {
                             // NO_PROXY appears in two cases, so the value's kind is added to keep
                             // test names apart: "*" gives Everything, anything else TheServer.
                             return std::string(info.param.variable) + "_" +
                                    (info.param.value[0] == '*' ? "Everything" : "TheServer");
                         });

}  // namespace
