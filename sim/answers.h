#pragma once
// What the simulator's answers are made of besides their pages: the platform's cookies, and the
// spoilt answers of the fault table (cut in half, padded past any page, garbage, a wrong charset
// label, hundreds of cookies, a redirect to ftp).

#include <httplib.h>

#include <string_view>

#include "sim/options.h"

namespace sim {

// Adds a Set-Cookie line for `name`=`value` on the whole site, Secure, then `attributes` as written
// ("; HttpOnly", "; Max-Age=...", or "").
void addCookie(httplib::Response& res, std::string_view name, std::string_view value,
               std::string_view attributes);

// Spoils the answer in `res` as `fault` says; the faults that shape the answer itself (and stall and
// serverError, which replace it) leave it as it is. `plainPort` is the simulator's plain-HTTP port,
// which the ftp redirect names.
void spoil(FaultKind fault, httplib::Response& res, int plainPort);

}  // namespace sim
