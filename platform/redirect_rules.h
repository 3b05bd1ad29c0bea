#pragma once
// How both HTTP transports follow a redirect, leg by leg: where a leg goes, with which verb, and
// what of the caller's request it carries.

#include <string>
#include <string_view>

#include "platform/http_transport.h"

namespace platform {

// More redirects than this in one call fail it: no answer.
constexpr int maxRedirects = 10;

// 301, 302, 303, 307 and 308: the answers whose Location is followed.
bool isRedirect(int status);

// The verb of the next leg: a 303 turns every verb but HEAD into GET, a 301 or 302 turns POST into
// GET, as browsers do; 307 and 308 keep the verb. verbAfterRedirect(302, "POST") is "GET".
std::string verbAfterRedirect(int status, const std::string& verb);

// Whether a redirect from `from` to `to` is followed: never from https to plain http, where the
// session's cookies and whatever the next leg carries would cross the network in clear text. Such
// a redirect is the call's answer, as when redirects are off.
bool followsRedirect(const HttpUrl& from, const HttpUrl& to);

// The legs of one call. The caller's credentials belong to the first address's scheme, host and
// port (its origin): a leg to another origin carries neither the server credentials nor the Cookie
// and Authorization lines of the caller's header lines, and no body. A leg back to the first origin
// carries the header lines again, but a body once left out stays out.
class RedirectChain {
  public:
    RedirectChain(const HttpRequest& request, HttpUrl first);

    const HttpUrl& leg() const { return leg_; }
    const std::string& verb() const { return verb_; }
    int redirects() const { return redirects_; }
    bool firstOrigin() const;
    // The caller's header lines for this leg.
    std::string_view headerLines() const { return firstOrigin() ? request_.headerLines : otherOriginLines_; }
    // Whether this leg sends a body, perhaps an empty one: POST and PUT always, every other verb but
    // HEAD when it has bytes to send.
    bool sendsBody() const;
    // The bytes this leg sends: "" once a redirect left the body out.
    std::string_view body() const { return keepsBody_ ? request_.body : std::string_view(); }
    // Whether a redirect left out the body that the first leg sent (a 301 or 302 that turned POST into
    // GET, a 303, a leg to another origin): the final answer is then no answer to the request.
    bool bodyDropped() const { return firstSentBody_ && !keepsBody_; }

    // Moves on to `next` after a redirect answered with `status`.
    void follow(int status, HttpUrl next);

  private:
    const HttpRequest& request_;
    const HttpUrl first_;
    HttpUrl leg_;
    std::string verb_;
    std::string otherOriginLines_;
    int redirects_ = 0;
    bool keepsBody_ = true;
    bool firstSentBody_ = false;
};

}  // namespace platform
