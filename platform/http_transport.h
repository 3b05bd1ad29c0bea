#pragma once
// One HTTP/1.1 exchange over the system's HTTP service (WinHttp on Windows, libcurl elsewhere). Every
// call makes its own handles and reuses nothing. On the UI thread the wait lets pending window events run about every
// 20 ms, so the windows stay painted; on any other thread it blocks. Thread-safe, never throws.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpUrl {
    std::string scheme;      // "http" or "https", lower case
    std::string host;        // an IPv6 address keeps its brackets
    int port = 0;            // the scheme's default when the address names none
    std::string objectName;  // "/" for an empty path, else path followed by "?" and the query
    bool secure = false;     // https
};

// Splits an absolute http or https address with the service's URL parser; nullopt for anything else.
// splitHttpUrl("https://h") gives port 443 and object "/"; "http://h:81/a?b=1" gives 81 and "/a?b=1".
std::optional<HttpUrl> splitHttpUrl(std::string_view url);

// The address the parts make, the port written only where it is not the scheme's default:
// joinHttpUrl of splitHttpUrl("HTTPS://h:443/a?b=1#c") is "https://h/a?b=1".
std::string joinHttpUrl(const HttpUrl& url);

// The most body bytes one answer may bring: far beyond any page or report the program reads.
inline constexpr long long kMaxBodyBytes = 64LL << 20;

enum class HttpFailure {
    none,
    noTransport,            // the HTTP service is not available
    badUrl,                 // splitHttpUrl refused the address, or the target of a redirect to follow
    noSession,              // no easy handle
    noConnection,           // no multi handle for the UI-thread wait
    noRequest,              // no request header list
    timeoutsRefused,
    credentialsRefused,
    cookieOptionRefused,
    redirectOptionRefused,
    headersRefused,         // also a header line without a colon or with a bare CR or LF in it
    notSent,                // nothing reached a server: unknown host, refused or timed-out connect
    noAnswer,               // connected, but no complete response header block arrived in time
    readBroken,             // the body broke off or stalled after the header block: body keeps the part
    bodyTooLarge,           // the body passed maxBodyBytes, as declared or as it arrived: nothing is kept
    // The TLS handshake failed, so nothing was sent: above all when the server's certificate fails
    // verification against the system's roots (and, in a demo or test executable, the one authority
    // of certificate_trust.h): not trusted, expired, issued for another host name, or revoked. No
    // option of this transport ever ignores such an error.
    handshakeFailed,
    cancelled,              // the caller's cancel flag was set: nothing of the answer is kept
};

// An https address is verified against the system's roots (see handshakeFailed), over TLS 1.2 or
// 1.3. The transport heeds nothing of the environment: no proxy variable, no NO_PROXY exception, no
// SSLKEYLOGFILE (libcurl would log every session's secrets there; on Linux the transport takes it out
// of the process's environment before its TLS library, or the login browser started later, reads it).
struct HttpRequest {
    std::string_view url;
    std::string_view verb = "GET";  // "HEAD" sends and asks for no body; any other verb sends the body
    std::string_view body;
    // "Name: value" lines ended by CR LF. One line per name goes on the wire (names compared without
    // ASCII case, a later line replacing an earlier one). Besides these only Host, Content-Length and
    // the transport's own Connection line. The Cookie line joins the cookies of cookieEngine. The
    // Cookie and Authorization lines go only to the first address's scheme, host and port.
    std::string_view headerLines;
    std::string_view userName, password;       // Basic, sent only when both are non-empty
    // "host:port"; "" connects directly. A proxy for an http address carries plain HTTP only (an https
    // leg after a redirect goes direct); one for an https address carries every leg.
    std::string_view proxy;
    std::string_view proxyUser, proxyPassword; // Basic, sent only when both are non-empty
    // Resolve-and-connect limit and the longest wait for the next bytes afterwards; an answer that
    // keeps flowing is never cut off.
    int timeoutMilliseconds = 30000;
    // The cookies that a host sets during this call go back to that host on the later legs (on
    // Windows not across a switch between a leg through the proxy and a direct one). Also: on
    // Windows, an https address's certificate is checked for revocation.
    bool cookieEngine = false;
    // At most 10 legs after the first, each to an http or https address only. A 301 or 302 turns POST
    // into GET, a 303 every verb but HEAD; 307 and 308 keep verb and body. A leg to another scheme,
    // host or port than the first address's carries neither the server credentials nor the Cookie
    // and Authorization lines of headerLines, and no body (a POST or PUT then sends an empty one).
    // A redirect from https to http is not followed: it is the answer, as with followRedirects off.
    // The body of a followed redirect is not read.
    bool followRedirects = true;
    long long maxBodyBytes = kMaxBodyBytes;
    // Watched while the call waits (about every 20 ms) and before each leg: once it reads true, the
    // call gives up the exchange under way and ends with cancelled, and no further leg goes out.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::none;
    // The final response's header block: status line first, every line ended by CR LF, closed by an
    // empty line. Filled when failure is none or readBroken, and then always the last leg's own.
    // Trailers after a chunked body are no part of it.
    std::string headerBlock;
    std::string body;  // exactly the bytes that arrived (chunking undone, no content decoding)
    // A followed redirect left out the body that the first leg sent: a 301 or 302 that turned POST
    // into GET, a 303, or a leg to another origin. The answer is then not the answer to the request.
    bool bodyDropped = false;
    // The final answer came from the first address's scheme, host and port: only such an answer
    // speaks for the server the caller asked, and only its cookies belong to the caller's session.
    bool firstOrigin = false;
};

HttpResponse sendHttpRequest(const HttpRequest& request);

}  // namespace platform
