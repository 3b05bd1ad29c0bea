#include "platform/linux/curl_leg.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/curl_handles.h"
#include "platform/pending_events.h"

namespace platform {
namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return asciiLower(c); });
    return lower;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && asciiLower(text.substr(0, prefix.size())) == prefix;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

struct HeaderLine {
    std::string name;  // lower case
    std::string line;
};

// The caller's lines folded to one line per name; nullopt when a line is not a header line.
std::optional<std::vector<HeaderLine>> foldHeaderLines(std::string_view text) {
    std::vector<HeaderLine> lines;
    while (!text.empty()) {
        size_t end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
        if (line.empty()) continue;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.find_first_of("\r\n") != std::string_view::npos ||
            line.find('\0') != std::string_view::npos)
            return std::nullopt;
        std::string name = asciiLower(trimmed(line.substr(0, colon)));
        if (name.empty()) return std::nullopt;
        // curl drops a header written "Name:" with nothing after it; "Name;" sends it empty.
        std::string wire = trimmed(line.substr(colon + 1)).empty()
                               ? std::string(trimmed(line.substr(0, colon))) + ";"
                               : std::string(line);
        auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const HeaderLine& known) { return known.name == name; });
        if (same != lines.end())
            same->line = std::move(wire);
        else
            lines.push_back({std::move(name), std::move(wire)});
    }
    return lines;
}

// The caller's lines for one leg as curl takes them. The Cookie line goes through curl's cookie
// option, so that cookies curl's engine keeps from a redirect of this call join it on one line
// instead of a second Cookie header; the others go in the list, where headers curl would add of its
// own are switched off unless the caller sent them.
struct LegHeaders {
    CurlHeaderList list;
    std::string cookieLine;  // "" for none

    HttpFailure take(std::string_view text) {
        auto lines = foldHeaderLines(text);
        if (!lines) return HttpFailure::headersRefused;
        auto has = [&](std::string_view name) {
            return std::any_of(lines->begin(), lines->end(),
                               [&](const HeaderLine& line) { return line.name == name; });
        };
        std::vector<std::string> wire;
        for (const HeaderLine& line : *lines) {
            if (line.name == "cookie")
                cookieLine = trimmed(std::string_view(line.line).substr(line.line.find_first_of(":;") + 1));
            else
                wire.push_back(line.line);
        }
        if (!has("expect")) wire.push_back("Expect:");
        if (!has("accept")) wire.push_back("Accept:");
        if (!has("content-type")) wire.push_back("Content-Type:");
        for (const std::string& line : wire)
            if (!list.append(line)) return HttpFailure::noRequest;
        return HttpFailure::none;
    }
};

using Clock = std::chrono::steady_clock;

// Large enough that a big answer arrives in few callbacks, small enough to cost nothing for a small one.
constexpr long receiveBufferBytes = 256 * 1024;

// What the callbacks learn while one leg of the exchange runs; every leg starts with a fresh one, so
// nothing of a redirect's answer counts for the leg after it.
struct Exchange {
    HttpResponse response;
    bool connected = false;       // a request went out on an established connection
    bool headersComplete = false; // the current response's header block is whole
    bool stalled = false;         // nothing arrived within the time-out
    bool tooLarge = false;        // the body passed the limit
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUploaded = 0;
    curl_off_t lastDownloaded = 0;
    Clock::duration stallLimit{};
    long long contentLength = -1;
    long long maxBodyBytes = kMaxBodyBytes;
    std::string_view verb;  // this leg's
    bool followRedirects = false;
    const HttpUrl* leg = nullptr;          // this leg's address
    const std::string* address = nullptr;  // the same, written out
    int status = 0;
    std::string location;  // of the current response, "" when it has none
    bool redirect = false;          // a redirect's header block is whole and its target is to be followed
    std::optional<HttpUrl> target;  // that target, nullopt when it is no http or https address
    bool chunked = false;           // the current response's body is chunked
    bool closeNotify = false;       // the server ended its TLS session with close_notify
};

// The exchange of the leg that runs on this thread, while it runs: curl calls the TLS info callback on
// the thread that drives the transfer. A call made from the events that the UI thread's wait lets run
// stands in for the waiting one until it ends.
thread_local Exchange* runningExchange = nullptr;

class RunningExchange {
  public:
    explicit RunningExchange(Exchange& exchange) : outer_(runningExchange) { runningExchange = &exchange; }
    RunningExchange(const RunningExchange&) = delete;
    RunningExchange& operator=(const RunningExchange&) = delete;
    ~RunningExchange() { runningExchange = outer_; }

  private:
    Exchange* outer_;
};

// Room for `bytes` in the body. A large body asks for transparent huge pages: filling fresh memory
// page by page costs more than the transfer itself (about 270 ms against 11 ms for 50 MB here).
void reserveBody(std::string& body, size_t bytes) {
    if (bytes <= body.capacity()) return;
    body.reserve(bytes);
    constexpr uintptr_t hugePage = 2u << 20;
    if (bytes < 2 * hugePage) return;
    auto start = reinterpret_cast<uintptr_t>(body.data());
    uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    uintptr_t last = (start + body.capacity()) & ~(hugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// `location` read against `base` as a browser reads it (relative, scheme-relative or absolute), or
// nullopt when it cannot be read at all.
std::optional<std::string> resolvedAddress(const std::string& base, const std::string& location) {
    if (location.find('\0') != std::string::npos) return std::nullopt;
    CurlUrl handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, location.c_str(),
                     CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    char* raw = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK) return std::nullopt;
    CurlText owned(raw);
    return std::string(raw);
}

// Returning anything but the size given aborts the leg: after the header block of a redirect to
// follow (its body is of no use) and of a body declared larger than the limit. curl hands over the
// trailers after a chunked body here too; they are no header lines, so nothing after the header
// block of the final response counts.
size_t onHeader(char* data, size_t size, size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    std::string_view line(data, size * count);
    exchange.lastActivity = Clock::now();
    if (exchange.headersComplete) return size * count;
    if (line.substr(0, 5) == "HTTP/") {
        // A new response (after a 1xx) replaces what came before.
        exchange.response.headerBlock.clear();
        exchange.contentLength = -1;
        exchange.chunked = false;
        exchange.location.clear();
        size_t blank = line.find(' ');
        exchange.status =
            blank == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(blank + 1, 3)).c_str());
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    exchange.response.headerBlock.append(line).append("\r\n");
    if (line.empty()) {
        // A 1xx answer's block is followed by the block of the answer proper.
        if (exchange.status >= 100 && exchange.status < 200) return size * count;
        exchange.headersComplete = true;
        if (exchange.followRedirects && isRedirect(exchange.status) && !exchange.location.empty()) {
            std::optional<std::string> target = resolvedAddress(*exchange.address, exchange.location);
            exchange.target = target ? splitHttpUrl(*target) : std::nullopt;
            if (!exchange.target || followsRedirect(*exchange.leg, *exchange.target)) {
                exchange.redirect = true;
                return 0;
            }
        }
        if (answerCarriesBody(exchange.verb, exchange.status) && exchange.contentLength > exchange.maxBodyBytes) {
            exchange.tooLarge = true;
            return 0;
        }
        if (exchange.contentLength > 0)
            reserveBody(exchange.response.body,
                        static_cast<size_t>(std::min(exchange.contentLength, exchange.maxBodyBytes)));
    } else if (startsWithIgnoringCase(line, "content-length:")) {
        std::string digits(trimmed(line.substr(15)));
        if (!digits.empty() && digits.size() < 19 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            exchange.contentLength = std::stoll(digits);
    } else if (startsWithIgnoringCase(line, "transfer-encoding:")) {
        exchange.chunked = asciiLower(line).find("chunked") != std::string::npos;
    } else if (startsWithIgnoringCase(line, "location:")) {
        exchange.location = trimmed(line.substr(9));
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* context) {
    auto& exchange = *static_cast<Exchange*>(context);
    exchange.lastActivity = Clock::now();
    std::string& body = exchange.response.body;
    if (static_cast<long long>(body.size() + size * count) > exchange.maxBodyBytes) {
        exchange.tooLarge = true;
        return 0;
    }
    if (body.size() + size * count > body.capacity())
        reserveBody(body, std::max(body.capacity() * 2, body.size() + size * count));
    body.append(data, size * count);
    return size * count;
}

int onConnected(void* context, char*, char*, int, int) {
    auto& exchange = *static_cast<Exchange*>(context);
    exchange.connected = true;
    exchange.lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// Aborts when neither direction moved a byte for the time-out, once connected (the connect phase has
// its own limit).
int onProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& exchange = *static_cast<Exchange*>(context);
    Clock::time_point now = Clock::now();
    if (downloaded != exchange.lastDownloaded || uploaded != exchange.lastUploaded) {
        exchange.lastDownloaded = downloaded;
        exchange.lastUploaded = uploaded;
        exchange.lastActivity = now;
    }
    if (exchange.connected && now - exchange.lastActivity > exchange.stallLimit) {
        exchange.stalled = true;
        return 1;
    }
    return 0;
}

// The wait through a multi handle: on the UI thread, so that pending window events run between its
// polls; with a cancel flag, so that the exchange is given up within one poll of the flag's setting.
CURLcode waitInSteps(CURL* easy, HttpFailure& failure, const std::atomic<bool>* cancel) {
    CurlMulti multi(curl_multi_init());
    if (!multi) {
        failure = HttpFailure::noConnection;
        return CURLE_FAILED_INIT;
    }
    MultiAttachment attachment(multi.get(), easy);
    if (!attachment.attached()) {
        failure = HttpFailure::noConnection;
        return CURLE_FAILED_INIT;
    }
    int running = 1;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) return CURLE_FAILED_INIT;
        if (running == 0) break;
        curl_multi_poll(multi.get(), nullptr, 0, 20, nullptr);
        if (cancel != nullptr && cancel->load()) {
            failure = HttpFailure::cancelled;
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (isUiThread()) letPendingEventsRun();
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) return message->data.result;
    return CURLE_FAILED_INIT;
}

// A body without a declared length (no Content-Length, not chunked) ends with the connection. Over
// TLS only the server's close_notify says it ended there: a connection that just stops may have been
// cut anywhere. (Over plain TCP an orderly close is all there is, and a reset is an error to curl.)
bool cutBeforeItsEnd(const Exchange& exchange) {
    return exchange.leg->secure && exchange.headersComplete &&
           answerCarriesBody(exchange.verb, exchange.status) && exchange.contentLength < 0 &&
           !exchange.chunked && !exchange.closeNotify;
}

HttpFailure failureOf(CURLcode code, const Exchange& exchange) {
    if (exchange.tooLarge) return HttpFailure::bodyTooLarge;
    if (exchange.redirect) return HttpFailure::none;
    if (code == CURLE_OK) return cutBeforeItsEnd(exchange) ? HttpFailure::readBroken : HttpFailure::none;
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR)
        return HttpFailure::handshakeFailed;
    if (exchange.headersComplete) return HttpFailure::readBroken;
    return exchange.connected ? HttpFailure::noAnswer : HttpFailure::notSent;
}

}  // namespace

void noteTlsAlert(const SSL*, int where, int value) {
    const bool closeNotify =
        (where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (value & 0xFF) == SSL3_AD_CLOSE_NOTIFY;
    if (closeNotify && runningExchange != nullptr) runningExchange->closeNotify = true;
}

LegAnswer sendCurlLeg(CURL* easy, const HttpRequest& request, const RedirectChain& chain,
                      const std::string& proxy) {
    LegAnswer answer;
    auto fail = [&answer](HttpFailure failure) {
        answer.response.failure = failure;
        return std::move(answer);
    };
    auto set = [easy](CURLoption option, auto value) { return curl_easy_setopt(easy, option, value) == CURLE_OK; };
    static const char noBody[] = "";
    const HttpUrl& leg = chain.leg();
    const std::string address = joinHttpUrl(leg);
    const std::string& verb = chain.verb();
    const bool head = verb == "HEAD";
    const std::string_view body = chain.body();
    bool plain = set(CURLOPT_URL, address.c_str()) && set(CURLOPT_NOBODY, head ? 1L : 0L) &&
                 set(CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    if (chain.sendsBody())
        plain = plain && set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) &&
                set(CURLOPT_POSTFIELDS, body.empty() ? noBody : body.data()) &&
                (verb == "POST" || set(CURLOPT_CUSTOMREQUEST, verb.c_str()));
    else if (!head)
        plain = plain && set(CURLOPT_HTTPGET, 1L);
    if (!plain) return fail(HttpFailure::noRequest);

    // Set on every leg, so that "" means direct whatever http_proxy, HTTPS_PROXY or ALL_PROXY say.
    if (!set(CURLOPT_PROXY, chain.viaProxy() ? proxy.c_str() : "")) return fail(HttpFailure::noSession);
    const bool credentials = chain.sendsCredentials();
    const std::string userName(request.userName), password(request.password);
    if (!set(CURLOPT_USERNAME, credentials ? userName.c_str() : nullptr) ||
        !set(CURLOPT_PASSWORD, credentials ? password.c_str() : nullptr))
        return fail(HttpFailure::credentialsRefused);
    LegHeaders headers;
    const HttpFailure headersFailure = headers.take(chain.headerLines());
    if (headersFailure != HttpFailure::none) return fail(headersFailure);
    if (!set(CURLOPT_HTTPHEADER, headers.list.get()) ||
        !set(CURLOPT_COOKIE, headers.cookieLine.empty() ? nullptr : headers.cookieLine.c_str()))
        return fail(HttpFailure::headersRefused);

    Exchange exchange;
    exchange.stallLimit = std::chrono::milliseconds(std::max(request.timeoutMilliseconds, 1));
    exchange.maxBodyBytes = request.maxBodyBytes;
    exchange.verb = verb;
    exchange.followRedirects = request.followRedirects;
    exchange.leg = &leg;
    exchange.address = &address;
    if (!(set(CURLOPT_BUFFERSIZE, receiveBufferBytes) && set(CURLOPT_HEADERFUNCTION, onHeader) &&
          set(CURLOPT_WRITEFUNCTION, onBody) && set(CURLOPT_PREREQFUNCTION, onConnected) &&
          set(CURLOPT_XFERINFOFUNCTION, onProgress) && set(CURLOPT_NOPROGRESS, 0L) &&
          set(CURLOPT_HEADERDATA, &exchange) && set(CURLOPT_WRITEDATA, &exchange) &&
          set(CURLOPT_PREREQDATA, &exchange) && set(CURLOPT_XFERINFODATA, &exchange)))
        return fail(HttpFailure::noRequest);

    HttpFailure setupFailure = HttpFailure::none;
    const RunningExchange running(exchange);
    CURLcode code = isUiThread() || request.cancel != nullptr ? waitInSteps(easy, setupFailure, request.cancel)
                                                              : curl_easy_perform(easy);
    if (setupFailure != HttpFailure::none) return fail(setupFailure);
    answer.response = std::move(exchange.response);
    answer.response.failure = failureOf(code, exchange);
    answer.status = exchange.status;
    answer.redirect = answer.response.failure == HttpFailure::none && exchange.redirect;
    answer.target = std::move(exchange.target);
    return answer;
}

}  // namespace platform
