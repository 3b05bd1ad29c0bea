#pragma once
// The hosts the program talks to. They are build configuration: the product compiles in the
// platform's own and has no way to change them; the demo and the tests point them at the simulator,
// wherever it was started.

#include <string>
#include <string_view>

namespace research {

struct Hosts {
    std::string backendHost;     // the platform's web back end: login page, login info, report
    std::string cookieHost;      // whose browser cookies make the session
    std::string counterHost;     // the public use counter
    std::string counterAccount;  // our account number at the counter
    std::string noticeHost;      // the update notice page
    // PEM text of the one certificate authority trusted beside the system's roots: the simulator's,
    // in the demo and the tests. Always "" in the product.
    std::string certificateAuthority;
    // The platform serves its pages over HTTPS only, and its session cookies are Secure: the login
    // browser, the cookie read, the login info and the report all use this scheme. (The counter and
    // the notice page are plain HTTP.) Only tests of the run's answer handling set "http://", for
    // report servers that answer from raw sockets.
    std::string platformScheme = "https://";
};

// Defined once per executable.
const Hosts& hosts();

// platformScheme + backendHost + path: platformAddress("/") is the login page.
std::string platformAddress(std::string_view path);

}  // namespace research
