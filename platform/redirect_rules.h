#pragma once
// How both HTTP transports follow a redirect, leg by leg.

#include <string>

namespace platform {

// More redirects than this in one call fail it: no answer.
constexpr int maxRedirects = 10;

// The verb of the next leg: a 303 turns every verb but HEAD into GET, a 301 or 302 turns POST into
// GET, as browsers do; 307 and 308 keep the verb. verbAfterRedirect(302, "POST") is "GET".
std::string verbAfterRedirect(int status, const std::string& verb);

}  // namespace platform
