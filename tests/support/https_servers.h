#pragma once
// The HTTPS servers of HttpsServer on 127.0.0.1 (cpp-httplib over OpenSSL), with a test authority and
// certificates made when the object is built. The authority's certificates name its list of revoked
// certificates, served over plain HTTP beside them. Every server serves the same pages:
//   "/"         the request's Cookie and Authorization lines and body, and "Set-Cookie: s=2";
//   "/redirect" a 302 to the address in its query "to" (percent-decoded), with the body "moved";
//   "/unlengthed" "record 1|record 2|" without a length, ended by the close; with the query "cut" the
//               connection closes without TLS's close_notify after "record 1|record";
//   "/bpenv/getLoginUserInfo.htm" a login-info answer shaped by the request's cookies (each value
//               percent-decoded): {"token":"<token>","nick":"n",...} (its first half holds
//               the token), with "status" its status, "to" a 302 to that address with the token
//               in the query (which then answers from it), and "cut" the body cut off short of its
//               length.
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
