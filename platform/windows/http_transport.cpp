#include "platform/http_transport.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#include "platform/codepage.h"
#include "platform/pending_events.h"

namespace platform {
namespace {

// The move-only owner of one WinHttp handle (session, connection or request).
class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) : handle_(handle) {}
    WinHttpHandle(WinHttpHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    WinHttpHandle& operator=(WinHttpHandle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;
    ~WinHttpHandle() {
        if (handle_ != nullptr) WinHttpCloseHandle(handle_);
    }
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_ = nullptr;
};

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
        if (colon == std::string_view::npos || colon == 0 || line.find_first_of("\r\n") != std::string_view::npos ||
            line.find('\0') != std::string_view::npos)
            return false;
        if (line.find_first_not_of(" \t") >= colon) return false;  // no name before the colon
    }
    return true;
}

HttpResponse exchange(const HttpRequest& request) {
    HttpResponse failed;
    auto fail = [&failed](HttpFailure failure) {
        failed.failure = failure;
        return std::move(failed);
    };
    if (!WinHttpCheckPlatform()) return fail(HttpFailure::noTransport);
    std::optional<HttpUrl> url = splitHttpUrl(request.url);
    if (!url) return fail(HttpFailure::badUrl);

    // The proxy is named bare, for every scheme: the session serves this one address only, so naming
    // it for plain HTTP alone ("http=host:port") would change nothing, and wine's WinHttp does not
    // read that form.
    const std::string proxy(request.proxy);
    const std::wstring proxyName = wide(proxy);
    WinHttpHandle session(WinHttpOpen(nullptr,
                                      proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY,
                                      proxy.empty() ? WINHTTP_NO_PROXY_NAME : proxyName.c_str(),
                                      WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return fail(HttpFailure::noSession);
    std::string host = url->host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    WinHttpHandle connection(WinHttpConnect(session.get(), wide(host).c_str(),
                                            static_cast<INTERNET_PORT>(url->port), 0));
    if (!connection) return fail(HttpFailure::noConnection);
    WinHttpHandle handle(WinHttpOpenRequest(connection.get(), wide(request.verb).c_str(),
                                            wide(url->objectName).c_str(), nullptr, WINHTTP_NO_REFERER,
                                            WINHTTP_DEFAULT_ACCEPT_TYPES, url->secure ? WINHTTP_FLAG_SECURE : 0));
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
    if (!credentials(WINHTTP_AUTH_TARGET_SERVER, request.userName, request.password) ||
        !credentials(WINHTTP_AUTH_TARGET_PROXY, request.proxyUser, request.proxyPassword))
        return fail(HttpFailure::credentialsRefused);

    const bool cookiesSet = request.cookieEngine
                                ? setOption(req, WINHTTP_OPTION_ENABLE_FEATURE, WINHTTP_ENABLE_SSL_REVOCATION)
                                : setOption(req, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES);
    if (!cookiesSet) return fail(HttpFailure::cookieOptionRefused);
    if (!request.followRedirects && !setOption(req, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS))
        return fail(HttpFailure::redirectOptionRefused);

    if (!headerLinesAcceptable(request.headerLines)) return fail(HttpFailure::headersRefused);
    if (!request.headerLines.empty()) {
        const std::wstring lines = wide(request.headerLines);
        if (!WinHttpAddRequestHeaders(req, lines.c_str(), static_cast<DWORD>(lines.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
            return fail(HttpFailure::headersRefused);
    }

    // HEAD asks for no body, so it sends none either.
    const DWORD bodyLength = request.verb == "HEAD" ? 0 : static_cast<DWORD>(request.body.size());
    void* body = bodyLength == 0 ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
    if (!WinHttpSendRequest(req, WINHTTP_NO_ADDITIONAL_HEADERS, 0, body, bodyLength, bodyLength, 0))
        return fail(HttpFailure::notSent);
    if (!WinHttpReceiveResponse(req, nullptr)) return fail(HttpFailure::noAnswer);

    HttpResponse response;
    DWORD size = 0;
    WinHttpQueryHeaders(req, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    std::wstring headers(size / sizeof(wchar_t) + 1, L'\0');
    if (size == 0 || !WinHttpQueryHeaders(req, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                                          headers.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return fail(HttpFailure::noAnswer);
    headers.resize(size / sizeof(wchar_t));
    response.headerBlock = narrow(headers);

    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(req, &available)) {
            response.failure = HttpFailure::readBroken;
            break;
        }
        if (available == 0) break;
        const size_t used = response.body.size();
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
    return response;
}

}  // namespace

std::optional<HttpUrl> splitHttpUrl(std::string_view url) {
    // WinHttpCrackUrl takes control characters as they come; a line break in an address would go
    // into the request line.
    if (url.empty() || std::any_of(url.begin(), url.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; }))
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
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (object.empty()) object = L"/";
    // The extra info is the query and any fragment; a fragment never goes to the server.
    std::wstring_view extra(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    object.append(extra.substr(0, extra.find(L'#')));
    split.objectName = narrow(object);
    return split;
}

// On the UI thread the exchange runs on a helper thread while the pending window events run about
// every 20 ms; elsewhere it runs right here.
HttpResponse sendHttpRequest(const HttpRequest& request) {
    if (!isUiThread()) return exchange(request);
    std::future<HttpResponse> answer = std::async(std::launch::async, [&request] { return exchange(request); });
    while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) letPendingEventsRun();
    return answer.get();
}

}  // namespace platform
