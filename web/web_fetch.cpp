/*
 * Sends one request through platform::sendHttpRequest and turns the answer into GBK text. WebFetch
 * builds the header lines (the caller's extra lines, each default whose name they lack, then the
 * session Cookie), copies the request into a platform::HttpRequest and maps a failure to its
 * numbered message. answerText then reads the raw header block for status, Set-Cookie pairs, merge
 * and Location, fills the out-parameters, and hands the body to bodyText for the NUL cut and any
 * character-set re-decoding. readFetchAnswer runs those last steps on bytes it is given, as for
 * the request's own origin.
 */
#include "web/web_fetch.h"

#include <algorithm>
#include <climits>

#include "platform/codepage.h"
#include "platform/gbk_literal.h"
#include "platform/http_transport.h"
#include "platform/pending_events.h"
#include "web/pattern_matcher.h"
#include "web/text.h"

namespace web {
namespace {

using platform::HttpFailure;

// Group 1 is the name after the first "charset=" following "<meta", skipping one optional non-word
// character such as a quote; the search ignores case, so `<META CHARSET="UTF-8">` gives "UTF-8",
// which is not "gbk" and so is re-decoded.
constexpr std::string_view charsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
// Only this many leading bytes are searched, so a meta tag that starts later is never seen.
constexpr size_t charsetSearchBytes = 1024;

// `searched` is the text whose presence suppresses `line`; `ignoreCase` picks the textPosition
// mode, so Content-Type alone is matched case-sensitively and without a trailing blank.
struct DefaultHeader {
    std::string_view searched;
    bool ignoreCase;
    std::string_view line;
};

// Checked and appended in this order; each search runs over the header text built so far.
constexpr DefaultHeader defaultHeaders[] = {
    {"User-Agent: ", true, "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded"},
    {"Cache-Control: ", true, "Cache-Control: no-cache"},
};

// Gives "" for none, which is never reached because WebFetch asks only when the failure is not
// none.
std::string message(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::noTransport: return platform::gbk("700 当前系统不支持WinHttp服务!");
        case HttpFailure::badUrl: return platform::gbk("701 解析URL地址失败!");
        case HttpFailure::noSession: return platform::gbk("702 创建WinHttp会话失败!");
        case HttpFailure::noConnection: return platform::gbk("703 创建WinHttp连接失败!");
        case HttpFailure::noRequest: return platform::gbk("704 创建WinHttp请求失败!");
        case HttpFailure::timeoutsRefused: return platform::gbk("705 设置超时时间失败!");
        case HttpFailure::credentialsRefused: return platform::gbk("707 设置代理凭证失败!");
        case HttpFailure::cookieOptionRefused: return platform::gbk("708 禁止自动设置Cookies失败!");
        case HttpFailure::redirectOptionRefused: return platform::gbk("709 重定向设置失败!");
        case HttpFailure::headersRefused: return platform::gbk("710 设置协议头失败!");
        // A certificate that fails ends the TLS handshake before the request goes out: nothing was sent.
        case HttpFailure::handshakeFailed:
        case HttpFailure::notSent: return platform::gbk("711 发送请求失败!");
        case HttpFailure::cancelled:
        case HttpFailure::noAnswer: return platform::gbk("712 服务器未响应!");
        case HttpFailure::readBroken:
        case HttpFailure::bodyTooLarge: return platform::gbk("713 读取数据失败!");
        case HttpFailure::none: break;
    }
    return "";
}

// Any number other than 1, 2 or 3, negatives included, gives GET.
std::string_view verbOf(int method) {
    switch (method) {
        case 1: return "POST";
        case 2: return "HEAD";
        case 3: return "PUT";
        default: return "GET";
    }
}

std::string requestHeaderText(const FetchRequest& request) {
    std::string text(request.extraHeaders);
    for (const DefaultHeader& header : defaultHeaders)
        if (textPosition(text, header.searched, 1, header.ignoreCase) == -1) text.append(header.line).append("\r\n");
    if (request.cookies != nullptr && !request.cookies->empty() && textPosition(text, "Cookie: ", 1, true) == -1)
        text.append("Cookie: ").append(*request.cookies).append("\r\n");
    return text;
}

// With no NUL, find gives npos and the whole view is kept.
std::string_view untilNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// Without ASCII blanks and full-width (0xA1 0xA1) blanks at either end; two-byte characters are
// stepped over whole, so a trail byte never counts as half a blank.
std::string trimBlanks(std::string_view text) {
    // `first` stays npos until a non-blank is seen; `end` is one past the last non-blank. For "
    // \xA1\xA1a=1 " that is first 3, end 6, giving "a=1".
    size_t first = std::string_view::npos, end = 0;
    for (size_t at = 0; at < text.size();) {
        // A lead byte with no byte after it is stepped over as one byte.
        bool twoBytes = static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < text.size();
        size_t width = twoBytes ? 2 : 1;
        bool blank = text[at] == ' ' || (twoBytes && text.substr(at, 2) == "\xA1\xA1");
        if (!blank) {
            if (first == std::string_view::npos) first = at;
            end = at + width;
        }
        at += width;
    }
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first, end - first));
}

// Every occurrence of `searched` in any ASCII case becomes `searched` as written.
void foldSpelling(std::string& text, std::string_view searched) {
    // The 1-based result needs at - 1; the next search starts past the replaced text, which keeps
    // its length, so the loop ends. After it, the case-sensitive searches in answerText find every
    // spelling.
    for (int at = textPosition(text, searched, 1, true); at != -1;
         at = textPosition(text, searched, at + static_cast<int>(searched.size()), true))
        text.replace(static_cast<size_t>(at - 1), searched.size(), searched);
}

// The line without any "Set-Cookie:" in any ASCII case.
std::string withoutCookieLabel(std::string_view line) {
    constexpr std::string_view label = "Set-Cookie:";
    std::string rest;
    int from = 1;
    // `from` is the 1-based start of the text not yet copied; for "Set-Cookie: a=1" the label is
    // at 1, nothing is copied, and from becomes 12.
    for (int at = textPosition(line, label, from, true); at != -1; at = textPosition(line, label, from, true)) {
        rest.append(line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(at - from)));
        from = at + static_cast<int>(label.size());
    }
    // Copies the tail after the last label, " a=1" in the example; min keeps the start within the
    // line.
    rest.append(line.substr(std::min(line.size(), static_cast<size_t>(from - 1))));
    return rest;
}

// A cookie with a control character in it would make every later Cookie line unsendable.
bool holdsControlCharacter(std::string_view pair) {
    return std::any_of(pair.begin(), pair.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; });
}

std::string cookiePair(std::string_view line) {
    // With a ';' the pair is the part textBetween gives for "Set-Cookie:" and ";", so attributes
    // after the first ';' are left out; without one, the whole line minus the label is the pair.
    if (textPosition(line, ";") != -1) return trimBlanks(textBetween(line, "Set-Cookie:", ";"));
    return trimBlanks(withoutCookieLabel(line));
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Folds only ASCII letters; every other byte must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

std::string statusOf(std::string_view headers) {
    // Skips the 9 bytes of a status line such as "HTTP/1.1 " and finds CR LF from 1-based position
    // 10: "HTTP/1.1 200 OK\r\n" has it at 16, so substr(9, 6) is "200 OK".
    int end = textPosition(headers, "\r\n", 10);
    return end == -1 ? std::string() : std::string(headers.substr(9, static_cast<size_t>(end - 10)));
}

// The body up to its first NUL, re-decoded from all of the body when its head declares a character
// set other than GBK. A body that needs neither becomes the text itself, without a copy.
std::string bodyText(std::string body) {
    size_t nul = body.find('\0');
    // `text` is filled only when the body has a NUL; otherwise `shown` views the body itself.
    std::string text = nul == std::string::npos ? std::string() : body.substr(0, nul);
    std::string_view shown = nul == std::string::npos ? std::string_view(body) : std::string_view(text);
    bool changed = nul != std::string::npos;
    PatternMatcher matcher;
    if (matcher.search(charsetPattern, shown.substr(0, charsetSearchBytes))) {
        std::string name = matcher.groupText(1, 1);
        if (!name.empty() && name != "gbk" && name != "gb2312") {
            // Decodes all of the body, not just the part before the NUL, and cuts the result at
            // its own first NUL.
            if (auto decoded = platform::charsetToGbk(body, name)) {
                text = std::string(untilNul(*decoded));
                changed = true;
            }
        }
        platform::letPendingEventsRun();
    }
    platform::letPendingEventsRun();
    if (changed) return text;
    // Returning the by-value parameter moves it, so an unchanged body is never copied.
    return body;
}

// Takes the body by value, so that a large answer becomes the result without another copy.
// `ownOrigin`: the answer came from `request.url`'s origin, and its cookies are the session's.
std::string answerText(std::string_view headerBlock, std::string body, const FetchRequest& request,
                       bool ownOrigin) {
    std::string headers(untilNul(headerBlock));
    // Returns before statusText is written, so an empty block writes no out-parameter.
    if (headers.empty()) return "";
    if (request.statusText != nullptr) *request.statusText = statusOf(headers);
    foldSpelling(headers, "Set-Cookie");

    CookieText responseCookies;
    std::string location;
    bool sawLocation = false;
    for (const std::string& line : splitOnDelimiter(headers, "\r\n")) {
        // Answers from another origin add nothing, so responseCookies stays "" and the merge gets
        // no pair.
        if (ownOrigin && textPosition(line, "Set-Cookie") != -1) {
            std::string pair = cookiePair(line);
            if (!holdsControlCharacter(pair)) responseCookies.append(pair).append("; ");
        }
        // The last Location line wins; substr(10) drops the 10-character label whatever its case.
        if (startsWithIgnoringCase(line, "Location: ")) {
            location = line.substr(10);
            sawLocation = true;
        }
        platform::letPendingEventsRun();
    }
    // Drops the separator after the last pair: "a=1; b=2; " becomes "a=1; b=2".
    if (responseCookies.size() >= 2) responseCookies.resize(responseCookies.size() - 2);
    if (request.cookies != nullptr) mergeCookies(*request.cookies, responseCookies);

    if (request.responseHeaders != nullptr) *request.responseHeaders = std::move(headers);
    if (request.responseCookies != nullptr) *request.responseCookies = std::move(responseCookies);
    if (sawLocation && request.location != nullptr) *request.location = std::move(location);
    // Copied, not moved, because bodyText still needs the body.
    if (request.responseBytes != nullptr) *request.responseBytes = body;

    return bodyText(std::move(body));
}

}  // namespace

std::string readFetchAnswer(std::string_view headerBlock, std::string_view bodyBytes, const FetchRequest& request) {
    return answerText(headerBlock, std::string(bodyBytes), request, true);
}

std::string WebFetch(const FetchRequest& request) {
    std::string headerLines = requestHeaderText(request);
    platform::HttpRequest http;
    http.url = request.url;
    http.verb = verbOf(request.method);
    http.body = request.body;
    http.headerLines = headerLines;
    http.userName = request.userName;
    http.password = request.password;
    http.proxy = request.proxy;
    http.proxyUser = request.proxyUser;
    http.proxyPassword = request.proxyPassword;
    // Multiplying in long long keeps large values from overflowing int: 3,000,000 seconds is 3e9
    // ms and is clamped to INT_MAX.
    http.timeoutMilliseconds =
        request.timeoutSeconds > 0 ? static_cast<int>(std::min<long long>(request.timeoutSeconds * 1000LL, INT_MAX))
                                   : 30000;
    http.cookieEngine = request.cookies != nullptr;
    http.followRedirects = !request.noRedirect;
    http.cancel = request.cancel;

    platform::HttpResponse response = platform::sendHttpRequest(http);
    // Both flags are written before any branch, failures included.
    if (request.whole != nullptr)
        *request.whole = response.failure == HttpFailure::none && !response.bodyDropped;
    if (request.firstOrigin != nullptr)
        *request.firstOrigin = response.failure == HttpFailure::none && response.firstOrigin;
    if (response.failure != HttpFailure::none && request.statusText != nullptr)
        *request.statusText = message(response.failure);
    std::string result;
    // A broken read still yields its partial answer; when its header block is non-empty,
    // answerText replaces the message just written with the status line.
    if (response.failure == HttpFailure::none || response.failure == HttpFailure::readBroken)
        result = answerText(response.headerBlock, std::move(response.body), request, response.firstOrigin);
    platform::letPendingEventsRun();
    return result;
}

std::string WebFetch(std::string_view url, int method, std::string_view body, CookieText* cookies,
                     CookieText* responseCookies, std::string_view extraHeaders, std::string* responseHeaders,
                     bool noRedirect, std::string_view userName, std::string_view password, std::string_view proxy,
                     std::string_view proxyUser, std::string_view proxyPassword, int timeoutSeconds,
                     std::string* location, std::string* statusText, std::string* responseBytes) {
    // The fields follow FetchRequest's order; whole, firstOrigin and cancel stay null.
    return WebFetch(FetchRequest{url, method, body, cookies, responseCookies, extraHeaders, responseHeaders,
                                 noRedirect, userName, password, proxy, proxyUser, proxyPassword, timeoutSeconds,
                                 location, statusText, responseBytes});
}

}  // namespace web
