#pragma once
// One call of either HTTP transport, leg by leg: where a leg goes, with which verb, what of the
// caller's request it carries, and when the call ends. Each transport sends one leg its own way;
// everything between the legs is here, so both follow redirects alike.

#include <functional>
#include <optional>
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
    // Whether this leg carries the server credentials: both given, and the first origin's leg.
    bool sendsCredentials() const;
    // Whether this leg goes through the caller's proxy: every leg of a call to an https address, but
    // only the plain-http legs of a call to an http address (see HttpRequest::proxy).
    bool viaProxy() const;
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

// An answer that is only `failure`.
HttpResponse failedAnswer(HttpFailure failure);

// Whether an answer to `verb` with `status` has a body to read: never for HEAD, a 1xx, 204 or 304.
bool answerCarriesBody(std::string_view verb, int status);

// What one leg brought back.
struct LegAnswer {
    HttpResponse response;  // the call's answer, when the leg is no redirect to follow
    int status = 0;
    // The leg answered with a redirect to follow: its header block is whole, its body left unread.
    bool redirect = false;
    std::optional<HttpUrl> target;  // that redirect's target, nullopt when it is no http or https address
};

// Runs the legs of one call to `first`, `sendLeg` sending each, until a leg's answer is no redirect
// to follow. A redirect past maxRedirects fails the call with noAnswer, one whose target cannot be
// read with badUrl. A failed call keeps nothing of its answer, except a body that broke off
// (readBroken) and the header block before it.
HttpResponse runLegs(const HttpRequest& request, HttpUrl first,
                     const std::function<LegAnswer(const RedirectChain&)>& sendLeg);

}  // namespace platform
