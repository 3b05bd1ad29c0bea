#pragma once
// The one certificate authority that a demo or test executable trusts beside the system's roots: the
// simulator's own, made by the build for 127.0.0.1. The product never sets one, so its transports
// and its login browser trust the system's roots alone.

#include <string>
#include <string_view>

namespace platform {

// Sets the authority, as PEM text, for the rest of the process; call it once at start, before any
// request. On Windows the test prefix's root store holds it instead and this stays unused.
void trustCertificateAuthority(std::string_view pem);

// The PEM text set above, "" when none was.
const std::string& trustedCertificateAuthority();

}  // namespace platform
