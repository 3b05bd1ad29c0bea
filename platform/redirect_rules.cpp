/*
 * Turns POST into GET after 301 or 302, and every verb but HEAD into GET after 303; other answers
 * keep the verb.
 */
#include "platform/redirect_rules.h"

namespace platform {

std::string verbAfterRedirect(int status, const std::string& verb) {
    if (status == 303 && verb != "HEAD") return "GET";
    if ((status == 301 || status == 302) && verb == "POST") return "GET";
    return verb;
}

}  // namespace platform
