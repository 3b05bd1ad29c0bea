/*
 * Keeps the one trusted authority's PEM text in a process-wide string that both functions share.
 */
#include "platform/certificate_trust.h"

namespace platform {
namespace {

std::string& authority() {
    static std::string* pem = new std::string;
    return *pem;
}

}  // namespace

void trustCertificateAuthority(std::string_view pem) { authority() = pem; }

const std::string& trustedCertificateAuthority() { return authority(); }

}  // namespace platform
