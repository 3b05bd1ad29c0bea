#pragma once
// WebFetch: one synchronous HTTP or HTTPS request, the program's only way onto the network. It fills
// in the default request headers the caller left out, sends, reads the whole answer, folds the cookies
// the answer sets into `cookies`, and re-decodes a body that declares a character set other than GBK.
// Every out-parameter is a pointer: nullptr means "not supplied", and a supplied one is written only
// on the paths that reach it. Runs on the caller's thread; on the UI thread the windows stay painted
// while it waits (pending events run every 20 ms), so a caller there must expect re-entry.

#include <atomic>
#include <string>
#include <string_view>

#include "web/cookie_text.h"

namespace web {

// The seventeen parameters in their order, for designated initialisers:
// WebFetch({.url = address, .method = 1, .body = form, .cookies = &sessionCookies}).
struct FetchRequest {
    std::string_view url;               // http or https; anything else gives "701 ...", on a redirect too
    int method = 0;                     // 0 GET, 1 POST, 2 HEAD, 3 PUT, any other number GET
    std::string_view body;              // sent whatever the method
    CookieText* cookies = nullptr;      // nullptr: left out. Given (even ""): sent, then merged
    CookieText* responseCookies = nullptr;  // "a=1; b=2" of the Set-Cookie lines, "" when none
    std::string_view extraHeaders;      // "Name: value\r\n" lines; a name here suppresses its default
    std::string* responseHeaders = nullptr;  // the final answer's raw header block, CR LF line ends
    // Redirects are followed (at most 10) unless this is set; never from https to http, whose 3xx is
    // then the answer. A leg to another scheme, host or port than `url`'s carries neither the Cookie
    // nor an Authorization line, nor the credentials or the body.
    bool noRedirect = false;
    std::string_view userName;          // Basic credentials, used when both are non-empty
    std::string_view password;
    // "host:port", for plain-HTTP legs only when `url` is http, for every leg when it is https.
    // "" connects directly; the environment's proxy variables (NO_PROXY too) count for nothing.
    std::string_view proxy;
    std::string_view proxyUser;         // Basic proxy credentials, used when both are non-empty
    std::string_view proxyPassword;
    int timeoutSeconds = 0;             // per phase: connect, then the longest wait for more bytes; <= 0 is 30
    std::string* location = nullptr;    // target of the last "Location: " line (any case)
    std::string* statusText = nullptr;  // "200 OK", or the failure message "711 ..." and the like
    std::string* responseBytes = nullptr;  // the body exactly as received, NUL bytes included
    // Not one of the seventeen: set to whether the answer came back whole. False when its body broke
    // off (short of its Content-Length, a broken chunked body, a stalled read) or when a redirect
    // dropped the body of the request (a POST that a 301 or 302 turned into GET, a 303, a leg to
    // another origin); such an answer may look complete and must not be taken as one.
    // Written on every path, failures included.
    bool* whole = nullptr;
    // Not one of the seventeen: set to whether the answer came from `url`'s own scheme, host and port,
    // and not from a server a redirect led to. False on a failure. Written on every path.
    bool* firstOrigin = nullptr;
    // Not one of the seventeen either: a flag that, once set, gives up the request under way at once
    // (platform::HttpRequest::cancel); the call then fails with "712 ..." and merges no cookie.
    const std::atomic<bool>* cancel = nullptr;
};

// The body as GBK text, cut at its first NUL byte; "" on every failure, with the numbered message
// (700 to 713) in statusText and no other out-parameter written. A body that breaks off mid-way still
// counts: the part read is kept and statusText holds the status line. Besides the failures of the
// single steps:
// - a redirect is no answer: when the leg after it fails, the call fails with that leg's message
//   (711 nothing sent, 712 no answer, ...), and nothing of the redirect's own answer is kept;
// - a redirect to anything but an http or https address is not followed and gives 701, as such an
//   address does for `url`; more than 10 redirects give 712;
// - a body past 64 MiB (platform::kMaxBodyBytes), declared or as it arrives, is refused with 713;
// - an https server whose certificate fails verification (not trusted by the system's roots,
//   expired, issued for another host name, revoked) gives 711: the handshake ends before anything
//   is sent.
// The header block is the answer's own: trailers after a chunked body set no cookie and no location.
// Only an answer from `url`'s own scheme, host and port sets or deletes cookies: one that a redirect
// brought from another origin leaves `cookies` as an answer without Set-Cookie lines would, and gives
// "" as responseCookies. A cookie whose name or value holds a control character (below 0x20, or
// 0x7F) is dropped: no later request could carry it.
// A page that declares any name of GB2312 or GBK (GB2312, GBK, cp936, x-gbk, ...) reads as code page
// 936; only the exact names "gbk" and "gb2312" skip the re-decoding.
std::string WebFetch(const FetchRequest& request);

std::string WebFetch(std::string_view url, int method = 0, std::string_view body = "", CookieText* cookies = nullptr,
                     CookieText* responseCookies = nullptr, std::string_view extraHeaders = "",
                     std::string* responseHeaders = nullptr, bool noRedirect = false, std::string_view userName = "",
                     std::string_view password = "", std::string_view proxy = "", std::string_view proxyUser = "",
                     std::string_view proxyPassword = "", int timeoutSeconds = 0, std::string* location = nullptr,
                     std::string* statusText = nullptr, std::string* responseBytes = nullptr);

// The steps after the transport, on the raw header block and the body bytes of an answer: status text,
// Set-Cookie capture and merge, location, the NUL rule and the character-set step, writing the
// out-parameters of `request`, as for an answer from `url`'s own origin. An empty header block gives ""
// and writes nothing.
std::string readFetchAnswer(std::string_view headerBlock, std::string_view bodyBytes, const FetchRequest& request);

}  // namespace web
