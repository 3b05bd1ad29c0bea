/*
 * Drives an HTTP request through its redirects: runLegs asks the sendLeg callback for one leg at a
 * time, and RedirectChain carries the state between legs. That state is the current URL and verb,
 * the redirect count, and whether the body may still go along. It also holds a copy of the header
 * lines without Cookie and Authorization, and credentials are sent only while the leg stays at the
 * first origin.
 */
#include "platform/http_call.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The name of a "Name: value" line, without the blanks around it.
std::string_view nameOf(std::string_view line) {
    // Everything before the first colon, trimmed of blanks: "  Cookie : a=1" gives "Cookie". A
    // line without a colon is taken whole.
    std::string_view name = line.substr(0, line.find(':'));
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") + 1 - first);
}

// The lines without those that carry the caller's credentials; each kept line keeps its line end.
std::string withoutCredentialLines(std::string_view lines) {
    std::string kept;
    while (!lines.empty()) {
        // The last line may lack CR LF and is then taken up to the end. Names match without case,
        // so "COOKIE: x" is dropped too.
        const size_t end = lines.find("\r\n");
        const size_t next = end == std::string_view::npos ? lines.size() : end + 2;
        const std::string_view line = lines.substr(0, next);
        const std::string_view name = nameOf(line.substr(0, end));
        if (!sameIgnoringCase(name, "cookie") && !sameIgnoringCase(name, "authorization")) kept.append(line);
        lines.remove_prefix(next);
    }
    return kept;
}

bool sendsBodyWith(const std::string& verb, std::string_view body) {
    // HEAD never sends a body; POST and PUT always do, even an empty one; other verbs only when
    // they have one.
    return verb != "HEAD" && (verb == "POST" || verb == "PUT" || !body.empty());
}

}  // namespace

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string verbAfterRedirect(int status, const std::string& verb) {
    // 303 turns every verb but HEAD into GET; 301 and 302 turn only POST into GET.
    if (status == 303 && verb != "HEAD") return "GET";
    if ((status == 301 || status == 302) && verb == "POST") return "GET";
    return verb;
}

bool followsRedirect(const HttpUrl& from, const HttpUrl& to) {
    // Refused only when it goes from HTTPS down to plain HTTP.
    return !from.secure || to.secure;
}

RedirectChain::RedirectChain(const HttpRequest& request, HttpUrl first)
    : request_(request),
      first_(first),
      leg_(std::move(first)),
      verb_(request.verb),
      otherOriginLines_(withoutCredentialLines(request.headerLines)) {
    firstSentBody_ = sendsBody();
}

bool RedirectChain::firstOrigin() const {
    return leg_.scheme == first_.scheme && sameIgnoringCase(leg_.host, first_.host) &&
           leg_.port == first_.port;
}

bool RedirectChain::sendsCredentials() const {
    return !request_.userName.empty() && !request_.password.empty() && firstOrigin();
}

bool RedirectChain::viaProxy() const {
    // The proxy is skipped only when the chain began on plain HTTP and the current leg is HTTPS.
    return !request_.proxy.empty() && (first_.secure || !leg_.secure);
}

bool RedirectChain::sendsBody() const {
    return sendsBodyWith(verb_, body());
}

void RedirectChain::follow(int status, HttpUrl next) {
    std::string nextVerb = verbAfterRedirect(status, verb_);
    leg_ = std::move(next);
    // Once false this stays false: a 303, a verb change (POST to GET after 302) or a leg outside
    // the first origin drops the body for the rest of the chain.
    keepsBody_ = keepsBody_ && status != 303 && nextVerb == verb_ && firstOrigin();
    verb_ = std::move(nextVerb);
    ++redirects_;
}

HttpResponse failedAnswer(HttpFailure failure) {
    HttpResponse failed;
    failed.failure = failure;
    return failed;
}

bool answerCarriesBody(std::string_view verb, int status) {
    return verb != "HEAD" && status >= 200 && status != 204 && status != 304;
}

HttpResponse runLegs(const HttpRequest& request, HttpUrl first,
                     const std::function<LegAnswer(const RedirectChain&)>& sendLeg) {
    RedirectChain chain(request, std::move(first));
    for (;;) {
        if (request.cancel != nullptr && request.cancel->load()) return failedAnswer(HttpFailure::cancelled);
        LegAnswer answer = sendLeg(chain);
        const HttpFailure failure = answer.response.failure;
        if (failure == HttpFailure::none && answer.redirect) {
            // At most maxRedirects redirects are followed; one more gives noAnswer.
            if (chain.redirects() == maxRedirects) return failedAnswer(HttpFailure::noAnswer);
            if (!answer.target) return failedAnswer(HttpFailure::badUrl);
            chain.follow(answer.status, std::move(*answer.target));
            continue;
        }
        // readBroken still returns the partial response with its flags filled in; any other
        // failure discards it.
        if (failure != HttpFailure::none && failure != HttpFailure::readBroken) return failedAnswer(failure);
        answer.response.bodyDropped = chain.bodyDropped();
        answer.response.firstOrigin = chain.firstOrigin();
        return std::move(answer.response);
    }
}

}  // namespace platform
