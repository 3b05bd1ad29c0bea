// The session token comes from the platform alone: a whole 2xx login-info answer of the platform's
// own https origin, holding a token that the report's form body carries as it is. The platform here is
// an HTTPS server on loopback with a certificate made at run time; a second one on another port is
// another origin.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "research/login_window.h"
#include "tests/support/https_test_servers.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_hosts.h"

namespace {

using testing_support::HttpsServer;

const testing_support::HttpsTestServers& servers() {
    return testing_support::httpsTestServers();
}

std::string hostOf(HttpsServer which) {
    const std::string url = servers().url(which);
    return url.substr(std::string("https://").size(), url.size() - std::string("https://").size() - 1);
}

class LoginToken : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(servers().ready()) << servers().problem();
        testing_support::testHosts().platformScheme = "https://";
        testing_support::testHosts().backendHost = hostOf(HttpsServer::trusted);
    }
    void TearDown() override { testing_support::testHosts().platformScheme = "https://"; }
};

struct TokenCase {
    const char* name;
    std::string cookies;  // shape the server's answer (see tests/support/https_servers.h)
    std::string token;
};

class Tokens : public LoginToken, public testing::WithParamInterface<TokenCase> {};

TEST_P(Tokens, AreTakenOnlyFromTheWholeAnswerOfThePlatform) {
    const TokenCase& c = GetParam();
    std::string cookies = c.cookies;
    // The servers' ports are known only once they run.
    for (auto [mark, which] :
         {std::pair{"{self}", HttpsServer::trusted}, std::pair{"{other}", HttpsServer::otherOrigin}})
        if (const size_t at = cookies.find(mark); at != std::string::npos)
            cookies.replace(at, std::string_view(mark).size(),
                            servers().url(which, "/bpenv/getLoginUserInfo.htm"));
    EXPECT_EQ(research::askSessionToken(cookies), c.token);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Tokens,
    testing::Values(TokenCase{"Whole", "token=T0k3n-_.~9", "T0k3n-_.~9"},
                    TokenCase{"RedirectedOnTheSameOrigin", "token=T1; to={self}", "T1"},
                    TokenCase{"RedirectedToAnotherOrigin", "token=EVILTOKEN; to={other}", ""},
                    TokenCase{"ErrorStatus", "token=T2; status=500", ""},
                    TokenCase{"NotFound", "token=T2; status=404", ""},
                    TokenCase{"CutShortOfItsLength", "token=T3T3T3T3T3T3T3T3T3T3; cut=1", ""},
                    TokenCase{"Ampersand", "token=a%26sla%3Dcsv", ""}, TokenCase{"Equals", "token=a%3Db", ""},
                    TokenCase{"Percent", "token=a%25zz", ""}, TokenCase{"Plus", "token=a%2Bb", ""},
                    TokenCase{"Blank", "token=a%20b", ""}, TokenCase{"ControlCharacter", "token=a%01b", ""},
                    TokenCase{"Delete", "token=a%7Fb", ""}, TokenCase{"NonAscii", "token=a%E4%B8%ADb", ""}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

// A platform address over plain http (as tests of the run's answers point it) never gives a token.
TEST_F(LoginToken, NoTokenComesOverPlainHttp) {
    testing_support::LoopbackServer plain(testing_support::LoopbackServer::answering(
        "HTTP/1.1 200 OK\r\nContent-Length: 29\r\n\r\n{\"token\":\"T4\",\"nick\":\"n\"}   "));
    testing_support::testHosts().platformScheme = "http://";
    testing_support::testHosts().backendHost = "127.0.0.1:" + std::to_string(plain.port());
    std::string cookies;
    EXPECT_EQ(research::askSessionToken(cookies), "");
    EXPECT_EQ(plain.requests().size(), 1u);
}

}  // namespace
