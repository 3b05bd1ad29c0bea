#pragma once
// The HTTPS servers of https_servers.h as a test reaches them, with their test authority trusted by
// this process's transport while the object lives; the authority is made afresh for every run.
// Linux: the servers run in the test's own process, and platform::trustCertificateAuthority takes
// the authority. Windows: a Windows program cannot host OpenSSL here, so the servers are a Linux
// helper that the test's command starts (tests/support/with_https_servers.sh), which passes their
// ports and the authority in QUORVIK_HTTPS_SERVERS; the authority goes into the machine's root store,
// where WinHttp looks, and out again at the end.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

// The servers differ only in their certificate, or in the TLS versions they speak.
enum class HttpsServer {
    trusted,      // issued for 127.0.0.1 by the test authority, over TLS 1.2 or 1.3
    selfSigned,   // for 127.0.0.1, signed with its own key
    expired,      // issued for 127.0.0.1 by the test authority, expired yesterday
    otherHost,    // issued by the test authority for another host name
    revoked,      // issued for 127.0.0.1 by the test authority, and on its list of revoked certificates
    tls11Only,    // the certificate of `trusted`, over TLS 1.0 or 1.1 only
    otherOrigin,  // the certificate of `trusted` on another port: a second origin that is trusted too
};
inline constexpr std::array allHttpsServers = {
    HttpsServer::trusted, HttpsServer::selfSigned, HttpsServer::expired,    HttpsServer::otherHost,
    HttpsServer::revoked, HttpsServer::tls11Only,  HttpsServer::otherOrigin};

class HttpsTestServers {
  public:
    HttpsTestServers();
    ~HttpsTestServers();
    HttpsTestServers(const HttpsTestServers&) = delete;
    HttpsTestServers& operator=(const HttpsTestServers&) = delete;

    // False, with the reason in `problem()`, when the servers or the trust could not be had.
    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    std::string url(HttpsServer which, std::string_view path = "/") const {
        return "https://127.0.0.1:" + std::to_string(ports_[static_cast<size_t>(which)]) + std::string(path);
    }

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::array<int, allHttpsServers.size()> ports_{};
    std::string problem_;
};

// One instance for the whole test program, made at the first call.
inline const HttpsTestServers& httpsTestServers() {
    static const HttpsTestServers servers;
    return servers;
}

}  // namespace testing_support
