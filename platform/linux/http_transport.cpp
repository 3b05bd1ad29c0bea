/*
 * Sends an HttpRequest through libcurl. splitHttpUrl parses and checks the address with curl's URL
 * API and yields scheme, host, port and object name. sendHttpRequest builds one easy handle and
 * sets the options every leg shares: protocols, HTTP/1.1, no content decoding, certificate checks,
 * the connect timeout, credentials, proxy rules and the cookie engine. It then hands the handle to
 * runLegs, which calls sendCurlLeg once per leg of a redirect chain on that same handle. Any
 * option curl refuses ends the call early, with a failedAnswer naming that step.
 */
#include "platform/http_transport.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/certificate_trust.h"
#include "platform/http_call.h"
#include "platform/linux/curl_handles.h"
#include "platform/linux/curl_leg.h"

namespace platform {
namespace {

// Only A to Z change, so bytes of a multibyte text stay as they are and no locale affects the
// result.
std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The leg learns of the server's close_notify, which curl does not tell from a connection that just
// stops.
CURLcode tlsContextSetUp(CURL*, void* context, void*) {
    // The info callback goes on each SSL context curl builds for this handle, before its
    // handshake; returning CURLE_OK lets the connection go on.
    SSL_CTX_set_info_callback(static_cast<SSL_CTX*>(context), noteTlsAlert);
    return CURLE_OK;
}

}  // namespace

std::optional<HttpUrl> splitHttpUrl(std::string_view url) {
    // An embedded NUL would cut the text that curl_url_set reads through c_str(), so such an
    // address is refused rather than parsed short.
    if (!curlReady() || url.find('\0') != std::string_view::npos) return std::nullopt;
    CurlUrl handle(curl_url());
    if (!handle) return std::nullopt;
    std::string text(url);
    // CURLU_URLENCODE percent-encodes characters a URL may not hold, e.g. a space in the path, so
    // such an address is accepted in encoded form.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_URLENCODE) != CURLUE_OK)
        return std::nullopt;
    auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
        char* raw = nullptr;
        if (curl_url_get(handle.get(), which, &raw, flags) != CURLUE_OK) return std::nullopt;
        // CurlText frees curl's copy when the lambda returns, after the std::string has been made
        // from it.
        CurlText owned(raw);
        return std::string(raw);
    };
    HttpUrl parts;
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // Scheme, host and port must all be present, and the host must not be empty.
    if (!scheme || !host || !port || host->empty()) return std::nullopt;
    parts.scheme = asciiLower(*scheme);
    if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
    parts.secure = parts.scheme == "https";
    parts.host = *host;
    parts.port = std::atoi(port->c_str());
    parts.objectName = part(CURLUPART_PATH, 0).value_or("/");
    if (parts.objectName.empty()) parts.objectName = "/";
    if (auto query = part(CURLUPART_QUERY, 0)) parts.objectName += "?" + *query;
    return parts;
}

HttpResponse sendHttpRequest(const HttpRequest& request) {
    // Each refusal below maps to its own HttpFailure, so the caller can tell which step failed.
    if (!curlReady()) return failedAnswer(HttpFailure::noTransport);
    std::optional<HttpUrl> url = splitHttpUrl(request.url);
    if (!url) return failedAnswer(HttpFailure::badUrl);
    CurlEasy easy(curl_easy_init());
    if (!easy) return failedAnswer(HttpFailure::noSession);
    CURL* handle = easy.get();
    auto set = [handle](CURLoption option, auto value) { return curl_easy_setopt(handle, option, value) == CURLE_OK; };

    // Options for every leg.
    bool plain = set(CURLOPT_NOSIGNAL, 1L) && set(CURLOPT_PROTOCOLS_STR, "http,https") &&
                 set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
                 set(CURLOPT_HTTP_CONTENT_DECODING, 0L) && set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!plain) return failedAnswer(HttpFailure::noRequest);

    // Every certificate is checked, host name included, over TLS 1.2 or later. A demo or test
    // executable trusts the simulator's authority in place of the system's bundle; the product never
    // sets one.
    plain = set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
            set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) &&
            set(CURLOPT_SSL_CTX_FUNCTION, tlsContextSetUp);
    const std::string& authority = trustedCertificateAuthority();
    // CURL_BLOB_NOCOPY makes curl read the bundle in place from authority's storage, so that
    // string has to stay alive and unchanged while the handle uses it; an empty authority leaves
    // curl's default bundle.
    curl_blob authorityBlob{const_cast<char*>(authority.data()), authority.size(), CURL_BLOB_NOCOPY};
    if (!authority.empty()) plain = plain && set(CURLOPT_CAINFO_BLOB, &authorityBlob);
    if (!plain) return failedAnswer(HttpFailure::noRequest);

    const std::string proxy = request.proxy.empty() || request.proxy.find("://") != std::string_view::npos
                                  ? std::string(request.proxy)
                                  : "http://" + std::string(request.proxy);

    // Only the connect phase gets a limit here; a value of 0 or less becomes 1 ms, since 0 would
    // give curl its built-in default.
    if (!set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(request.timeoutMilliseconds, 1))))
        return failedAnswer(HttpFailure::timeoutsRefused);

    // Basic authentication is selected only when both user name and password are non-empty; if
    // either is empty, curl's default scheme stays.
    if (!request.userName.empty() && !request.password.empty() &&
        !set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)))
        return failedAnswer(HttpFailure::credentialsRefused);
    // The proxy credentials are copied so that c_str() gives the NUL-terminated text
    // curl_easy_setopt reads.
    std::string proxyUser(request.proxyUser), proxyPassword(request.proxyPassword);
    if (!proxyUser.empty() && !proxyPassword.empty() &&
        !(set(CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) &&
          set(CURLOPT_PROXYUSERNAME, proxyUser.c_str()) && set(CURLOPT_PROXYPASSWORD, proxyPassword.c_str())))
        return failedAnswer(HttpFailure::credentialsRefused);

    // The environment's NO_PROXY would otherwise make exceptions to the proxy given.
    if (!set(CURLOPT_NOPROXY, "")) return failedAnswer(HttpFailure::noSession);

    // An empty COOKIEFILE turns on curl's in-memory cookie engine without reading any file, so
    // cookies set by one leg go with the next leg on this handle.
    if (request.cookieEngine && !set(CURLOPT_COOKIEFILE, "")) return failedAnswer(HttpFailure::cookieOptionRefused);
    // Redirects are followed leg by leg (runLegs), so that every leg is checked and counted on its own.
    if (!set(CURLOPT_FOLLOWLOCATION, 0L)) return failedAnswer(HttpFailure::redirectOptionRefused);

    // The lambda captures request and proxy by reference; both live until runLegs returns, and
    // every leg reuses this handle with the options set above.
    return runLegs(request, std::move(*url), [handle, &request, &proxy](const RedirectChain& chain) {
        return sendCurlLeg(handle, request, chain, proxy);
    });
}

}  // namespace platform
