/*
 * Starts the HTTPS servers in this process and copies each server's port into ports_ at its
 * HttpsServer's index. It then hands the servers' authority to
 * platform::trustCertificateAuthority, and the destructor passes it an empty string.
 */
#include "tests/support/https_test_servers.h"

#include "platform/certificate_trust.h"
#include "tests/support/https_servers.h"

namespace testing_support {

struct HttpsTestServers::State {
    HttpsServers servers;
};

HttpsTestServers::HttpsTestServers() : state_(std::make_unique<State>()) {
    for (HttpsServer which : allHttpsServers)
        ports_[static_cast<size_t>(which)] = state_->servers.port(which);
    platform::trustCertificateAuthority(state_->servers.authorityPem());
}

HttpsTestServers::~HttpsTestServers() {
    platform::trustCertificateAuthority("");
}

}  // namespace testing_support
