#pragma once
// The browser cookie store, as the login browser of this run left it.

#include <string>
#include <string_view>

namespace platform {

// The cookie text a browser would send to `address` ("http://host" or "http://host/"): name=value
// pairs joined by "; ", of the cookies whose domain matches the host (domain and host-only cookies),
// whose path is "/", that are not Secure-only on plain HTTP and not expired. Session cookies are
// included; HttpOnly cookies only with `includeHttpOnly`. "" when none; never cut short.
std::string readBrowserCookies(std::string_view address, bool includeHttpOnly);

}  // namespace platform
