#pragma once
// The HTTPS servers of HttpsServer on 127.0.0.1 (cpp-httplib over OpenSSL), with a test authority and
// certificates made when the object is built. The authority's certificates name its list of revoked
// certificates, served over plain HTTP beside them. Every server serves the same pages:
//   "/"         the request's Cookie and Authorization lines and body, and "Set-Cookie: s=2";
//   "/redirect" a 302 to the address in its query "to" (percent-decoded), with the body "moved".
// Linux only: the Windows tests reach the servers of a Linux helper (https_servers/main.cpp).

#include <array>
#include <memory>
#include <string>

#include "tests/support/https_test_servers.h"

namespace testing_support {

class HttpsServers {
  public:
    HttpsServers();
    ~HttpsServers();
    HttpsServers(const HttpsServers&) = delete;
    HttpsServers& operator=(const HttpsServers&) = delete;

    int port(HttpsServer which) const;
    const std::string& authorityPem() const { return authorityPem_; }
    const std::string& authorityDer() const { return authorityDer_; }

  private:
    struct Served;
    std::unique_ptr<Served> revocationList_;  // the authority's, empty, over plain HTTP
    std::array<std::unique_ptr<Served>, allHttpsServers.size()> served_;
    std::string authorityPem_, authorityDer_;
};

}  // namespace testing_support
