#include "platform/http_transport.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/codepage.h"
#include "platform/pending_events.h"
#include "platform/unique_handle.h"
#include "platform/http_call.h"

namespace platform {
namespace {

// The owner of one WinHttp handle (session, connection or request).
using WinHttpHandle = UniqueHandle<HINTERNET, WinHttpCloseHandle>;

std::wstring wide(std::string_view gbkText) {
    const std::u16string text = toUtf16(gbkText, 936);
    return std::wstring(text.begin(), text.end());
}

std::string narrow(std::wstring_view text) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), 936);
}

bool setOption(HINTERNET request, DWORD option, DWORD value) {
    return WinHttpSetOption(request, option, &value, sizeof value) != FALSE;
}

// The caller's lines must each be a header line: WinHttp would take a bare CR or LF inside a line as a
// line end and send the rest as a header of its own.
bool headerLinesAcceptable(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0 ||
            line.find_first_of("\r\n") != std::string_view::npos || line.find('\0') != std::string_view::npos)
            return false;
        if (line.find_first_not_of(" \t") >= colon) return false;  // no name before the colon
    }
    return true;
}

bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const wchar_t c = text[i];
        if ((c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c) != prefix[i]) return false;
    }
    return true;
}

std::wstring_view trimmed(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
    return text;
}

// What a leg needs of its answer's header block; a later line of a name replaces an earlier one.
struct AnswerHeaders {
    std::wstring location;         // "" when there is none
    long long contentLength = -1;  // -1 when none is declared or it is no number
};

AnswerHeaders answerHeaders(std::wstring_view block) {
    AnswerHeaders found;
    while (!block.empty()) {
        const size_t end = block.find(L"\r\n");
        const std::wstring_view line = block.substr(0, end);
        block.remove_prefix(end == std::wstring_view::npos ? block.size() : end + 2);
        if (startsWithIgnoringCase(line, L"location:")) {
            found.location = trimmed(line.substr(9));
        } else if (startsWithIgnoringCase(line, L"content-length:")) {
            const std::wstring_view digits = trimmed(line.substr(15));
            found.contentLength = -1;
            if (!digits.empty() && digits.size() < 19 &&
                std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
                found.contentLength = 0;
                for (wchar_t c : digits) found.contentLength = found.contentLength * 10 + (c - L'0');
            }
        }
    }
    return found;
}

// The address with each space written %20, as a request line takes no space inside it.
std::string encodedSpaces(std::wstring_view address) {
    std::wstring encoded;
    for (wchar_t c : address) encoded += c == L' ' ? std::wstring_view(L"%20") : std::wstring_view(&c, 1);
    return narrow(encoded);
}

// `location` read against `base` as a browser reads it (relative, scheme-relative or absolute), or
// nullopt when it cannot be read at all.
std::optional<std::string> resolvedAddress(const std::wstring& base, const std::wstring& location) {
    if (location.find(L'\0') != std::wstring::npos) return std::nullopt;
    // wine's UrlCombineW drops the last path segment for a query alone; a reference that is only a
    // query or a fragment keeps the base's path.
    if (location.starts_with(L'?') || location.starts_with(L'#'))
        return encodedSpaces(base.substr(0, location.starts_with(L'#') ? base.size() : base.find(L'?')) +
                             location.substr(0, location.find(L'#')));
    // Room for the join with every character escaped; a longer one is asked for once more.
    std::wstring joined((base.size() + location.size()) * 3 + 16, L'\0');
    DWORD size = static_cast<DWORD>(joined.size());
    HRESULT result = UrlCombineW(base.c_str(), location.c_str(), joined.data(), &size, 0);
    if (result == E_POINTER) {
        joined.assign(size + 1, L'\0');
        size = static_cast<DWORD>(joined.size());
        result = UrlCombineW(base.c_str(), location.c_str(), joined.data(), &size, 0);
    }
    if (FAILED(result) || size > joined.size()) return std::nullopt;
    joined.resize(size);
    return encodedSpaces(joined);
}

// The errors of a failed TLS handshake: a certificate that failed verification (wine gives
// ERROR_WINHTTP_SECURE_CHANNEL_ERROR for every such certificate), or no secure channel at all.
bool handshakeError(DWORD error) {
    switch (error) {
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return true;
        default: return false;
    }
}

// One leg of the call, as the chain leaves the caller's request for its address.
LegAnswer sendLeg(HINTERNET session, const HttpRequest& request, const RedirectChain& chain) {
    const HttpUrl& legUrl = chain.leg();
    LegAnswer answer;
    auto fail = [&answer](HttpFailure failure) {
        answer.response.failure = failure;
        return std::move(answer);
    };
    std::string host = legUrl.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    WinHttpHandle connection(
        WinHttpConnect(session, wide(host).c_str(), static_cast<INTERNET_PORT>(legUrl.port), 0));
    if (!connection) return fail(HttpFailure::noConnection);
    WinHttpHandle handle(WinHttpOpenRequest(
        connection.get(), wide(chain.verb()).c_str(), wide(legUrl.objectName).c_str(), nullptr,
        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, legUrl.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) return fail(HttpFailure::noRequest);
    HINTERNET req = handle.get();

    // The receive time-out bounds each wait for more bytes, so an answer that keeps flowing is never
    // cut off. The wait for the response headers has an option of its own.
    const int timeout = std::max(request.timeoutMilliseconds, 1);
    if (!WinHttpSetTimeouts(req, timeout, timeout, timeout, timeout) ||
        !setOption(req, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, static_cast<DWORD>(timeout)))
        return fail(HttpFailure::timeoutsRefused);

    auto credentials = [req](DWORD target, std::string_view user, std::string_view password) {
        if (user.empty() || password.empty()) return true;
        return WinHttpSetCredentials(req, target, WINHTTP_AUTH_SCHEME_BASIC, wide(user).c_str(),
                                     wide(password).c_str(), nullptr) != FALSE;
    };
    if ((chain.sendsCredentials() &&
         !credentials(WINHTTP_AUTH_TARGET_SERVER, request.userName, request.password)) ||
        (chain.viaProxy() && !credentials(WINHTTP_AUTH_TARGET_PROXY, request.proxyUser, request.proxyPassword)))
        return fail(HttpFailure::credentialsRefused);

    // The session keeps the cookies a redirect sets for the legs after it; WinHttp's cookies are on
    // unless switched off. A request that carries the session's cookies also has the server's
    // certificate checked for revocation.
    if (!(request.cookieEngine ? setOption(req, WINHTTP_OPTION_ENABLE_FEATURE, WINHTTP_ENABLE_SSL_REVOCATION)
                               : setOption(req, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES)))
        return fail(HttpFailure::cookieOptionRefused);
    // Every call has connections of its own: wine's WinHttp hands a connection that an earlier call
    // left open to a later session for the same server, whose request with cookies would then go out
    // without the revocation check of a handshake of its own.
    if (!setOption(req, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_KEEP_ALIVE))
        return fail(HttpFailure::noRequest);
    // Redirects are followed leg by leg (runLegs), so that every leg is checked and counted.
    if (!setOption(req, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS))
        return fail(HttpFailure::redirectOptionRefused);

    if (!chain.headerLines().empty()) {
        const std::wstring lines = wide(chain.headerLines());
        if (!WinHttpAddRequestHeaders(req, lines.c_str(), static_cast<DWORD>(lines.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
            return fail(HttpFailure::headersRefused);
    }

    // HEAD asks for no body, so it sends none either.
    const bool head = chain.verb() == "HEAD";
    const DWORD bodyLength = chain.sendsBody() && !head ? static_cast<DWORD>(chain.body().size()) : 0;
    void* body = bodyLength == 0 ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(chain.body().data());
    if (!WinHttpSendRequest(req, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, bodyLength, bodyLength, 0))
        return fail(handshakeError(GetLastError()) ? HttpFailure::handshakeFailed : HttpFailure::notSent);
    if (!WinHttpReceiveResponse(req, nullptr)) return fail(HttpFailure::noAnswer);

    DWORD size = 0;
    WinHttpQueryHeaders(req, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                        WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX);
    std::wstring headers(size / sizeof(wchar_t) + 1, L'\0');
    if (size == 0 || !WinHttpQueryHeaders(req, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                                          headers.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return fail(HttpFailure::noAnswer);
    headers.resize(size / sizeof(wchar_t));
    // wine's WinHttp takes a time-out inside the header block for its end and gives the lines so
    // far, without the empty line that closes a whole block.
    if (!std::wstring_view(headers).ends_with(L"\r\n\r\n")) return fail(HttpFailure::noAnswer);
    DWORD status = 0;
    size = sizeof status;
    if (!WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return fail(HttpFailure::noAnswer);
    answer.status = static_cast<int>(status);
    const AnswerHeaders found = answerHeaders(headers);
    if (request.followRedirects && isRedirect(answer.status) && !found.location.empty()) {
        std::optional<std::string> target = resolvedAddress(wide(joinHttpUrl(legUrl)), found.location);
        answer.target = target ? splitHttpUrl(*target) : std::nullopt;
        answer.redirect = !answer.target || followsRedirect(legUrl, *answer.target);
        if (answer.redirect) return answer;
    }

    const bool carriesBody = answerCarriesBody(chain.verb(), answer.status);
    if (carriesBody && found.contentLength > request.maxBodyBytes) return fail(HttpFailure::bodyTooLarge);
    HttpResponse& response = answer.response;
    response.headerBlock = narrow(headers);
    if (carriesBody && found.contentLength > 0)
        response.body.reserve(static_cast<size_t>(std::min(found.contentLength, request.maxBodyBytes)));
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(req, &available)) {
            response.failure = HttpFailure::readBroken;
            break;
        }
        if (available == 0) break;
        const size_t used = response.body.size();
        if (static_cast<long long>(used + available) > request.maxBodyBytes) {
            return fail(HttpFailure::bodyTooLarge);
        }
        if (response.body.capacity() < used + available)
            response.body.reserve(std::max(response.body.capacity() * 2, used + available));
        response.body.resize(used + available);
        DWORD read = 0;
        if (!WinHttpReadData(req, response.body.data() + used, available, &read)) {
            response.body.resize(used);
            response.failure = HttpFailure::readBroken;
            break;
        }
        response.body.resize(used + read);
    }
    // A connection closed before the declared length is a broken body, though WinHttp may end the
    // read without an error.
    if (response.failure == HttpFailure::none && carriesBody && found.contentLength >= 0 &&
        static_cast<long long>(response.body.size()) < found.contentLength)
        response.failure = HttpFailure::readBroken;
    return answer;
}

// TLS 1.2 and 1.3 by name: older Windows offers TLS 1.2 only when asked. A WinHttp that does not
// know the TLS 1.3 flag refuses the pair, and then gets TLS 1.2 alone. (wine's WinHttp takes the
// pair and speaks TLS 1.2.)
bool allowModernTls(HINTERNET session) {
    return setOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS,
                     WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3) ||
           setOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2);
}

HttpResponse exchange(const HttpRequest& request) {
    if (!WinHttpCheckPlatform()) return failedAnswer(HttpFailure::noTransport);
    std::optional<HttpUrl> url = splitHttpUrl(request.url);
    if (!url) return failedAnswer(HttpFailure::badUrl);
    if (!headerLinesAcceptable(request.headerLines)) return failedAnswer(HttpFailure::headersRefused);

    // A session for the legs through the proxy and one for the direct legs, each opened when a leg
    // first needs it; "" means direct whatever the system's proxy settings say. The proxy is named
    // bare, for every scheme (wine's WinHttp reads neither the "http=host:port" form nor a proxy set
    // on a session or request later). A session keeps the cookies a redirect sets for the later legs
    // on it; a switch from a plain-HTTP proxy to a direct https leg leaves them behind.
    const std::wstring proxyName = wide(request.proxy);
    WinHttpHandle proxied, direct;
    auto sessionFor = [&](bool viaProxy) -> HINTERNET {
        WinHttpHandle& session = viaProxy ? proxied : direct;
        if (!session) {
            WinHttpHandle opened(WinHttpOpen(
                nullptr, viaProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                viaProxy ? proxyName.c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
            if (opened && allowModernTls(opened.get())) session = std::move(opened);
        }
        return session.get();
    };

    return runLegs(request, std::move(*url), [&](const RedirectChain& chain) {
        HINTERNET session = sessionFor(chain.viaProxy());
        return session != nullptr ? sendLeg(session, request, chain) : LegAnswer{failedAnswer(HttpFailure::noSession)};
    });
}

// The "[...]" host of an absolute address and its port (0 when none is written), or nullopt when the
// brackets hold no address or a port is no number.
std::optional<std::pair<std::string, int>> bracketedHost(std::string_view url) {
    const size_t start = url.find("://");
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view authority = url.substr(start + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    const size_t close = authority.find(']');
    if (!authority.starts_with('[') || close == std::string_view::npos || close < 3) return std::nullopt;
    const std::string_view address = authority.substr(1, close - 1);
    if (address.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) return std::nullopt;
    std::string_view port = authority.substr(close + 1);
    if (port.empty()) return std::pair{std::string(authority.substr(0, close + 1)), 0};
    if (port.front() != ':') return std::nullopt;
    port.remove_prefix(1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int number = std::stoi(std::string(port));
    if (number == 0 || number > 65535) return std::nullopt;
    return std::pair{std::string(authority.substr(0, close + 1)), number};
}

}  // namespace

std::optional<HttpUrl> splitHttpUrl(std::string_view url) {
    // WinHttpCrackUrl takes control characters as they come; a line break in an address would go
    // into the request line.
    if (url.empty() ||
        std::any_of(url.begin(), url.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; }))
        return std::nullopt;
    const std::wstring text = wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(text.c_str(), 0, 0, &parts)) return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
    if (parts.dwHostNameLength == 0) return std::nullopt;
    HttpUrl split;
    split.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    split.scheme = split.secure ? "https" : "http";
    split.host = narrow(std::wstring_view(parts.lpszHostName, parts.dwHostNameLength));
    split.port = parts.nPort;
    if (split.host.starts_with('[')) {
        // wine's WinHttpCrackUrl stops an IPv6 host at its bracket; the host and port are read here.
        auto literal = bracketedHost(url);
        if (!literal) return std::nullopt;
        split.host = literal->first;
        split.port = literal->second == 0 ? (split.secure ? 443 : 80) : literal->second;
    }
    // Path and extra info together are the object; a fragment never goes to the server (wine puts
    // one after a path without a query into the path).
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    object.erase(std::min(object.find(L'#'), object.size()));
    if (object.empty() || object.front() != L'/') object.insert(0, L"/");
    split.objectName = narrow(object);
    return split;
}

namespace {

// A request whose texts it owns, for an exchange that may outlive its caller: given up for a cancel,
// it runs on to its end (its time-outs bound that) on a helper thread of its own, and sends no
// further leg.
struct DetachedExchange {
    std::string url, verb, body, headerLines, userName, password, proxy, proxyUser, proxyPassword;
    HttpRequest request;
    std::atomic<bool> cancelled{false};
    std::promise<HttpResponse> answer;

    explicit DetachedExchange(const HttpRequest& from)
        : url(from.url), verb(from.verb), body(from.body), headerLines(from.headerLines), userName(from.userName),
          password(from.password), proxy(from.proxy), proxyUser(from.proxyUser), proxyPassword(from.proxyPassword),
          request(from) {
        request.url = url;
        request.verb = verb;
        request.body = body;
        request.headerLines = headerLines;
        request.userName = userName;
        request.password = password;
        request.proxy = proxy;
        request.proxyUser = proxyUser;
        request.proxyPassword = proxyPassword;
        request.cancel = &cancelled;
    }
};

}  // namespace

// On the UI thread the exchange runs on a helper thread while the pending window events run about
// every 20 ms; with a cancel flag too, so that a cancel gives it up at once. Elsewhere it runs right
// here.
HttpResponse sendHttpRequest(const HttpRequest& request) {
    if (!isUiThread() && request.cancel == nullptr) return exchange(request);
    auto detached = std::make_shared<DetachedExchange>(request);
    std::future<HttpResponse> answer = detached->answer.get_future();
    try {
        std::thread([detached] { detached->answer.set_value(exchange(detached->request)); }).detach();
    } catch (const std::system_error&) {
        return failedAnswer(HttpFailure::noConnection);
    }
    while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (request.cancel != nullptr && request.cancel->load()) {
            detached->cancelled = true;
            return failedAnswer(HttpFailure::cancelled);
        }
        if (isUiThread()) letPendingEventsRun();
    }
    return answer.get();
}

}  // namespace platform
