/*
 * Runs two cpp-httplib servers, one plain and one HTTPS, over a single shared State. Every route
 * goes through State::route, which waits out the configured latency and draws a fault from the
 * per-fault budgets. It then stalls, answers 500, or calls the endpoint's handler and lets spoil
 * alter the finished response. Sessions are hex strings hashed from a per-run seed and a login
 * counter; the login-info and report endpoints check the session cookie against this set, and
 * report also checks the posted token. Call bind() before serve(); stop() wakes every waiter on
 * the condition variable, which ends stalled answers and lets serve's stopper thread stop both
 * listeners.
 */
#include "sim/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "platform/codepage.h"
#include "sim/accounts.h"
#include "sim/answers.h"
#include "sim/hash.h"
#include "sim/pages.h"
#include "sim/report.h"

namespace sim {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json;charset=UTF-8";
// Used by the counter and notice answers, whose bodies toGbk converts to code page 936 before
// sending.
constexpr const char* kGbkHtml = "text/html; charset=gb2312";
// Stalled answers each hold a worker, so the pool is larger than the platform would need.
constexpr size_t kWorkers = 64;
constexpr int kLongCookies = 14;  // 14 plain cookies of about 250 bytes pass 3,000 bytes of cookie text

// Converts UTF-8 to code page 936 by way of UTF-16; 65001 and 936 are the code-page numbers the
// platform conversion takes.
std::string toGbk(std::string_view utf8) {
    return platform::fromUtf16(platform::toUtf16(utf8, 65001), 936);
}

// Only the decoder's error flag matters and the decoded text is discarded; an empty string passes.
bool isUtf8(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

// Reads the query from the raw target: everything after the first '?', and nothing when there is
// none.
httplib::Params queryOf(const httplib::Request& req) {
    httplib::Params params;
    size_t mark = req.target.find('?');
    if (mark != std::string::npos) httplib::detail::parse_query_text(req.target.substr(mark + 1), params);
    return params;
}

// The body's fields; none unless the body is declared a form, as the platform's form parser does.
httplib::Params formOf(const httplib::Request& req) {
    httplib::Params params;
    // starts_with lets parameters follow the media type, so "application/x-www-form-urlencoded;
    // charset=UTF-8" still parses; the comparison is case-sensitive.
    if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
        httplib::detail::parse_query_text(req.body, params);
    return params;
}

// A missing key gives nullopt, so a test like valueOf(form, "sla") != "json" is true both for a
// wrong value and for an absent one.
std::optional<std::string> valueOf(const httplib::Params& params, const std::string& key) {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

// The value of cookie `name` in the request's Cookie lines ("a=1; b=2" or, merged, "a=1;b=2").
std::optional<std::string> cookieOf(const httplib::Request& req, std::string_view name) {
    // Each Cookie line is scanned in header order, and the first item named `name` wins.
    size_t lines = req.get_header_value_count("Cookie");
    for (size_t i = 0; i < lines; ++i) {
        std::string line = req.get_header_value("Cookie", i);
        std::string_view text = line;
        while (!text.empty()) {
            // find gives npos when no ';' is left, so min makes the last item run to the end of
            // the text.
            size_t end = std::min(text.find(';'), text.size());
            std::string_view item = text.substr(0, end);
            // Drops the item and its ';'. For "a=1;b=2" the first pass removes 4 characters,
            // leaving "b=2"; on the second pass end is 3, so min removes 3 and the loop ends.
            text.remove_prefix(std::min(end + 1, text.size()));
            while (item.starts_with(' ')) item.remove_prefix(1);
            // Items without '=' are skipped; the name must match exactly, and the value keeps any
            // trailing spaces or quotes as sent.
            size_t eq = item.find('=');
            if (eq != std::string_view::npos && item.substr(0, eq) == name)
                return std::string(item.substr(eq + 1));
        }
    }
    return std::nullopt;
}

}  // namespace

struct Simulator::State {
    // A fresh seed each run makes session and rotation values differ between runs while staying
    // reproducible within one.
    explicit State(SimOptions o) : options(std::move(o)), seed(std::random_device{}()) {
        for (const Fault& f : options.faults) faultBudget.push_back(f.times);
    }

    SimOptions options;
    httplib::Server plain;
    std::unique_ptr<httplib::SSLServer> secure;
    int port = -1;        // plain HTTP
    int securePort = -1;  // HTTPS
    const std::uint64_t seed;

    std::mutex mutex;  // guards everything below, and `stopping`'s changes
    std::condition_variable stopped;
    bool stopping = false;
    std::set<std::string> sessions;
    std::uint64_t logins = 0;
    std::uint64_t answers = 0;
    int reportAnswers = 0;  // with bid words, for --expire-after
    // One count per entry of options.faults, at the same index: zero disables the entry, and a
    // negative count is never decremented, so it never runs out.
    std::vector<int> faultBudget;
    // countedDay holds year*1000 + day of year for the last counted visit; today resets when it
    // changes, total never does.
    long long countedDay = -1;
    long long today = 0;
    long long total = 0;

    // Waits `ms` or until the simulator stops; false when it stops.
    bool pause(std::chrono::milliseconds ms) {
        std::unique_lock lock(mutex);
        // wait_for with a predicate returns the predicate's value, so this is false exactly when
        // stopping was seen, whether before or during the wait.
        return !stopped.wait_for(lock, ms, [this] { return stopping; });
    }

    // Blocks the caller until stop(); the stall fault and serve's stopper thread both wait here.
    void stall() {
        std::unique_lock lock(mutex);
        stopped.wait(lock, [this] { return stopping; });
    }

    std::optional<FaultKind> takeFault(Endpoint endpoint) {
        std::lock_guard lock(mutex);
        // The first entry in options order that matches and has budget left wins, and
        // Endpoint::any matches every endpoint. With budgets {report:1, any:2}, a report request
        // takes entry 0 while it lasts; after that, and for other endpoints, entry 1 is taken
        // until its two uses are gone.
        for (size_t i = 0; i < options.faults.size(); ++i) {
            const Fault& f = options.faults[i];
            if ((f.endpoint != endpoint && f.endpoint != Endpoint::any) || faultBudget[i] == 0) continue;
            if (faultBudget[i] > 0) --faultBudget[i];
            return f.kind;
        }
        return std::nullopt;
    }

    // Only a value still in the set counts; values cleared by expireAfter, or made before this
    // process started, read as no session.
    std::optional<std::string> sessionOf(const httplib::Request& req) {
        std::optional<std::string> value = cookieOf(req, kSessionCookie);
        std::lock_guard lock(mutex);
        if (!value || !sessions.contains(*value)) return std::nullopt;
        return value;
    }

    std::string newSession() {
        std::lock_guard lock(mutex);
        // The counter is raised under the lock, so concurrent logins hash distinct inputs.
        std::string value = hexDigits(stableHash(std::to_string(seed) + ":" + std::to_string(++logins)), 32);
        sessions.insert(value);
        return value;
    }

    std::string nextRotation() {
        std::lock_guard lock(mutex);
        // Each successful report takes the next number, so the rotated cookie changes with every
        // one.
        return hexDigits(stableHash(std::to_string(seed) + "/isg/" + std::to_string(++answers)), 40);
    }

    std::pair<long long, long long> countVisit() {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_yday from 0 and stays below 366, so the key changes at
        // local midnight and distinct days never share it.
        long long day = (local.tm_year + 1900LL) * 1000 + local.tm_yday;
        std::lock_guard lock(mutex);
        if (day != countedDay) countedDay = day, today = 0;
        // Both counters are raised together and returned after the increment, so the first visit
        // of a day reads 1.
        return {++today, ++total};
    }

    // Every route goes through here: latency, then the fault (if one applies), then the answer.
    void route(Endpoint endpoint, const httplib::Request& req, httplib::Response& res,
               const std::function<void(const httplib::Request&, httplib::Response&,
                                        std::optional<FaultKind>)>& answer) {
        // A stop during the latency wait returns at once and leaves the response as the handler
        // found it.
        if (options.latencyMs > 0 && !pause(std::chrono::milliseconds(options.latencyMs))) return;
        std::optional<FaultKind> fault = takeFault(endpoint);
        // Comparing an optional with a value is false when it is empty, so these checks need no
        // has_value test.
        if (fault == FaultKind::stall) {
            // The worker holds one pool thread until stop() and writes nothing to the response.
            stall();
            return;
        }
        if (fault == FaultKind::serverError) {
            res.status = 500;
            res.set_content(serverErrorPage(), kHtml);
            return;
        }
        // Every other fault reaches the handler, which loginInfo and report read to shape their
        // bodies; spoil then alters the finished response. port is the plain server's, even on the
        // HTTPS server.
        answer(req, res, fault);
        if (fault) spoil(*fault, res, port);
    }

    // A live session sees the seller page; with loginOnHomePage a visit without one is logged in
    // on the spot; otherwise the login form is shown.
    void home(const httplib::Request& req, httplib::Response& res) {
        if (sessionOf(req)) {
            res.set_content(sellerPage(kDemoUser), kHtml);
        } else if (options.loginOnHomePage) {
            setLoginCookies(res);
            res.set_content(sellerPage(kDemoUser), kHtml);
        } else {
            res.set_content(loginPage(""), kHtml);
        }
    }

    // A new session of the demo seller and the cookies a completed login sets with it.
    void setLoginCookies(httplib::Response& res) {
        // Every extra cookie comes from the session's hash plus a small offset, so its value is
        // fixed for one session and differs between sessions.
        std::string session = newSession();
        std::uint64_t h = stableHash(session);
        addCookie(res, kSessionCookie, session, "; HttpOnly");
        addCookie(res, "t", hexDigits(h + 1, 32), "; Max-Age=31536000");
        addCookie(res, "_tb_token_", hexDigits(h + 2, 13), "");
        addCookie(res, "cna", hexDigits(h + 3, 24), "; Max-Age=31536000");
        addCookie(res, "lgc", httplib::detail::encode_query_param(std::string(kDemoUser)), "");
        // Kept by the browser as it is, so that whoever reads the store meets a cleared cookie.
        addCookie(res, kDeletedCookie, "deleted", "");
        addCookie(res, kSpacedCookie, "E100" + hexDigits(h + 4, 16) + " " + hexDigits(h + 5, 8), "");
        if (options.longCookies)
            for (int i = 1; i <= kLongCookies; ++i)
                addCookie(res, "lc" + std::to_string(i), hexDigits(h + 100 + static_cast<unsigned>(i), 250),
                          "");
    }

    void login(const httplib::Request& req, httplib::Response& res) {
        httplib::Params form = formOf(req);
        // A missing field compares as nullopt and fails like a wrong one; a failed login sets no
        // cookie and answers with status 200 and the login form with its message.
        if (valueOf(form, "username") != kDemoUser || valueOf(form, "password") != kDemoPassword) {
            res.set_content(loginPage("账户名或密码不正确，请重新输入。"), kHtml);
            return;
        }
        setLoginCookies(res);
        // The cookies travel on a redirect to /, where home() then finds the new session.
        res.set_redirect("/");
        res.set_content("<!DOCTYPE html>\n<html><body><a href=\"/\">/</a></body></html>\n", kHtml);
    }

    void loginInfo(const httplib::Request& req, httplib::Response& res, std::optional<FaultKind> fault) {
        std::optional<std::string> session = sessionOf(req);
        // Status stays 200; the 401 appears only inside the JSON.
        if (!session) {
            res.set_content(errorJson("401", "未登录或登录已过期"), kJson);
            return;
        }
        // noToken and tokenLast change where the token appears, or whether it appears at all; any
        // other fault, or none, gives TokenShape::followed.
        TokenShape shape = fault == FaultKind::noToken     ? TokenShape::missing
                           : fault == FaultKind::tokenLast ? TokenShape::last
                                                           : TokenShape::followed;
        res.set_content(loginInfoJson(kDemoUser, tokenForSession(*session), shape), kJson);
    }

    void report(const httplib::Request& req, httplib::Response& res, std::optional<FaultKind> fault) {
        // GET is routed here too, after route() has already taken a report fault, so a GET uses up
        // fault budget as well.
        if (req.method != "POST") {
            res.status = 405;
            res.set_content(errorJson("405", "请求方式错误"), kJson);
            return;
        }
        std::optional<std::string> session = sessionOf(req);
        if (!session) {
            res.set_content(errorJson("401", "登录超时，请重新登录"), kJson);
            return;
        }
        // The first failing check decides the message, in the order form shape, token, keyword,
        // date; the form fields come from the body, while keyword and date come from the query.
        httplib::Params form = formOf(req);
        std::optional<std::string> referer = valueOf(form, "_referer");
        if (valueOf(form, "sla") != "json" || valueOf(form, "isAjaxRequest") != "true" || !referer ||
            !referer->starts_with("/")) {
            res.set_content(errorJson("400", "参数错误"), kJson);
            return;
        }
        if (valueOf(form, "token") != tokenForSession(*session)) {
            res.set_content(errorJson("403", "token校验失败"), kJson);
            return;
        }
        httplib::Params query = queryOf(req);
        std::optional<std::string> keyword = valueOf(query, "bidwordstr");
        std::optional<std::string> date = valueOf(query, "theDate");
        // The keyword is checked after percent-decoding; bytes that do not decode as UTF-8 are
        // refused with the bidwordstr message.
        if (!keyword || !isUtf8(*keyword)) {
            res.set_content(errorJson("400", "参数错误：bidwordstr"), kJson);
            return;
        }
        if (!date || !isReportDate(*date)) {
            res.set_content(errorJson("400", "参数错误：theDate"), kJson);
            return;
        }
        // Only an answer that passed every check rotates the cookie and advances the rotation
        // number.
        addCookie(res, kRotatedCookie, nextRotation(), "");
        std::vector<BidRecord> records = recordsFor(*keyword, *date, options.records);
        // Four faults change the words themselves; the rest act only through spoil after this
        // handler returns.
        const WordFault words = fault == FaultKind::badUtf8     ? WordFault::badUtf8
                                : fault == FaultKind::longField ? WordFault::longWord
                                : fault == FaultKind::nulEscape ? WordFault::nulEscape
                                : fault == FaultKind::escapedWords ? WordFault::escapedCharacters
                                                                : WordFault::none;
        res.set_content(reportAnswer(*keyword, records, options.layout, words), kJson);
        // Only answers with records count. With expireAfter 3, the third such answer is still
        // sent, but every session is then dropped. The count is never reset, so each later
        // non-empty answer clears the sessions again.
        if (options.expireAfter > 0 && !records.empty()) {
            std::lock_guard lock(mutex);
            if (++reportAnswers >= options.expireAfter) sessions.clear();
        }
    }

    void counter(const httplib::Request& req, httplib::Response& res) {
        httplib::Params query = queryOf(req);
        std::optional<std::string> id = valueOf(query, "id");
        // A non-empty id and exactly sx=1 and ys=43 are required; a request failing these is not
        // counted.
        if (!id || id->empty() || valueOf(query, "sx") != "1" || valueOf(query, "ys") != "43") {
            res.set_content(toGbk("document.write(\"计数器参数错误\");"), kGbkHtml);
            return;
        }
        auto [visitsToday, visitsTotal] = countVisit();
        // counterText, when set, replaces the whole script, but the visit has already been
        // counted.
        std::string text = options.counterText.value_or(
            "document.write(\"今天访问：" + std::to_string(visitsToday) + "&nbsp;&nbsp;累计访问：" +
            std::to_string(visitsTotal) + "&nbsp;\");");
        res.set_content(toGbk(text), kGbkHtml);
    }

    void addRoutes(httplib::Server& server) {
        // Each server builds its own pool of kWorkers threads.
        server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
        // httplib's default adds SO_REUSEPORT, which lets a second simulator share the port and take
        // half of the requests; a taken port must fail the bind instead.
        server.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            // When the body is empty, the declared content_length_ is logged instead.
            size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
            std::fprintf(stderr, "%s %s %d %zu\n", req.method.c_str(), req.path.c_str(), res.status, bytes);
        });
        using Req = const httplib::Request&;
        using Res = httplib::Response&;
        using Fault = std::optional<FaultKind>;
        server.Get("/", [this](Req req, Res res) {
            route(Endpoint::home, req, res, [this](Req q, Res r, Fault) { home(q, r); });
        });
        server.Post("/login", [this](Req req, Res res) {
            route(Endpoint::login, req, res, [this](Req q, Res r, Fault) { login(q, r); });
        });
        server.Get("/bpenv/getLoginUserInfo.htm", [this](Req req, Res res) {
            route(Endpoint::loginInfo, req, res, [this](Req q, Res r, Fault f) { loginInfo(q, r, f); });
        });
        // One lambda serves both POST and GET, so a GET goes through route() and then gets
        // report()'s 405.
        auto reportRoute = [this](Req req, Res res) {
            route(Endpoint::report, req, res, [this](Req q, Res r, Fault f) { report(q, r, f); });
        };
        server.Post("/report/getRelatedBidwordList.htm", reportRoute);
        server.Get("/report/getRelatedBidwordList.htm", reportRoute);
        server.Get("/count1/count.asp", [this](Req req, Res res) {
            route(Endpoint::counter, req, res, [this](Req q, Res r, Fault) { counter(q, r); });
        });
        server.Get("/ruanjian/kz.html", [this](Req req, Res res) {
            route(Endpoint::notice, req, res, [this](Req, Res r, Fault) { notice(r); });
        });
    }

    void notice(httplib::Response& res) {
        std::string text = options.noticeText.value_or(
            options.updateUrl.empty() ? "gx=0&tz=http://127.0.0.1:" + std::to_string(port) + "/&"
                                      : "gx=1&tz=" + options.updateUrl + "&");
        res.set_content(toGbk(text), kGbkHtml);
    }
};

Simulator::Simulator(SimOptions options) : state_(std::make_unique<State>(std::move(options))) {
    State& s = *state_;
    // The certificate and key are read here, but a failure only shows later, when bind() checks
    // is_valid().
    s.secure = std::make_unique<httplib::SSLServer>(s.options.certificateFile.c_str(), s.options.keyFile.c_str());
    // Both servers share the routes and the State, so a session made on one is accepted by the
    // other.
    for (httplib::Server* server : {&s.plain, static_cast<httplib::Server*>(s.secure.get())}) s.addRoutes(*server);
}

Simulator::~Simulator() = default;

int Simulator::bind() {
    State& s = *state_;
    auto bindTo = [](httplib::Server& server, int port) {
        // Port 0 asks for any free port; an explicit port yields itself or -1, and any value below
        // 1 becomes -1.
        const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                    : (server.bind_to_port("127.0.0.1", port) ? port : -1);
        return bound > 0 ? bound : -1;
    };
    // Cleared first, so that after a failed rebind httpsPort() and serve() treat the simulator as
    // unbound.
    s.port = -1;
    if (!s.secure->is_valid()) return -1;
    const int plain = bindTo(s.plain, s.options.port);
    // The HTTPS port is only tried once the plain one is bound.
    const int secure = plain < 0 ? -1 : bindTo(*s.secure, s.options.httpsPort);
    if (secure < 0) return -1;
    s.port = plain;
    s.securePort = secure;
    return s.port;
}

// port is set only once both binds succeed, so this reads -1 until then.
int Simulator::httpsPort() const { return state_->port < 0 ? -1 : state_->securePort; }

bool Simulator::serve() {
    State& s = *state_;
    if (s.port < 0) return false;
    struct Listening {
        httplib::Server* server;
        std::atomic<bool> returned{false};
    };
    // listening[0] is the plain server, run on this thread; listening[1] is the HTTPS one, run on
    // its own thread.
    std::array<Listening, 2> listening{{{&s.plain}, {s.secure.get()}}};
    // httplib's stop() only acts on a running server, so each stop waits until its listening has begun.
    std::thread stopper([&s, &listening] {
        s.stall();
        for (Listening& l : listening) {
            while (!l.returned && !l.server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!l.returned) l.server->stop();
        }
    });
    auto listen = [this](Listening& l) {
        l.server->listen_after_bind();
        l.returned = true;
        // A listen that returns on its own calls stop(), which releases the stopper so that the
        // other server is stopped too.
        stop();  // one that ends ends both
    };
    std::thread secure(listen, std::ref(listening[1]));
    listen(listening[0]);
    // The stopper finishes once each server was either stopped or had already returned.
    secure.join();
    stopper.join();
    return true;
}
// Setting stopping under the lock before notify_all means no waiter can miss it between its check
// and its wait; every pause, stall and the stopper then wake.
void Simulator::stop() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        // stopping is never reset, so after stop() any later pause or stall returns at once.
        s.stopping = true;
    }
    s.stopped.notify_all();
}

}  // namespace sim
