/*
 * Turns the argument list into SimOptions or into a message for the caller. parseOptions declares
 * every option on a QCommandLineParser and parses, then checks in turn: help, stray arguments,
 * each number's range, the update address and each --fault. The first failed check returns at once
 * with its message and no options, so a result carries options only when every check passed. Each
 * fault goes through parseFault, which looks up its two names in kEndpoints and kKinds and rejects
 * a kind used on an endpoint it does not shape; faults are stored in command-line order.
 */
#include "sim/options.h"

#include <QCommandLineParser>
#include <QStringList>
#include <array>
#include <utility>

namespace sim {
namespace {

// Names accepted before the first colon of --fault, compared exactly and case-sensitively; "all"
// gives Endpoint::any.
constexpr std::array<std::pair<const char*, Endpoint>, 7> kEndpoints = {{
    {"home", Endpoint::home},
    {"login", Endpoint::login},
    {"info", Endpoint::loginInfo},
    {"report", Endpoint::report},
    {"counter", Endpoint::counter},
    {"notice", Endpoint::notice},
    {"all", Endpoint::any},
}};

// Names accepted after the first colon; every FaultKind has exactly one name, and the 500 status
// is named by its number.
constexpr std::array<std::pair<const char*, FaultKind>, 15> kKinds = {{
    {"stall", FaultKind::stall},
    {"reset", FaultKind::reset},
    {"500", FaultKind::serverError},
    {"garbage", FaultKind::garbage},
    {"huge", FaultKind::huge},
    {"many-cookies", FaultKind::manyCookies},
    {"no-token", FaultKind::noToken},
    {"token-last", FaultKind::tokenLast},
    {"bad-utf8", FaultKind::badUtf8},
    {"long-field", FaultKind::longField},
    {"nul-escape", FaultKind::nulEscape},
    {"escaped-words", FaultKind::escapedWords},
    {"ftp-redirect", FaultKind::ftpRedirect},
    {"gb2312-label", FaultKind::gb2312Label},
    {"past-cap", FaultKind::pastCap},
}};

// Shown by --help above the option list; it holds non-ASCII text, so parseOptions reads it with
// QString::fromUtf8.
const char* const kDescription =
    "A local stand-in for the ad platform, the use counter and the update notice, on 127.0.0.1 only.\n"
    "Every path is served over plain HTTP and over HTTPS, with a certificate for 127.0.0.1 that the\n"
    "build's own certificate authority signed. The first two lines of standard output are\n"
    "\"port <N>\" and \"https-port <M>\"; standard error gets one line per request:\n"
    "method, path, status, bytes.\n"
    "\n"
    "  GET  /                                  login page, or the logged-in seller\n"
    "                                          (--login-on-home-page: logs in without the form)\n"
    "  POST /login                             username=演示卖家&password=demo123 -> 302 to / with cookies\n"
    "  GET  /bpenv/getLoginUserInfo.htm        JSON with \"token\":\"<token>\",\" for a session cookie2\n"
    "  POST /report/getRelatedBidwordList.htm  ?bidwordstr=..&theDate=Y-M-D, form body\n"
    "                                          sla=json&isAjaxRequest=true&token=..&_referer=/...\n"
    "  GET  /count1/count.asp?id=..&sx=1&ys=43 GBK text with 今天访问：N& and 累计访问：M&\n"
    "  GET  /ruanjian/kz.html                  gx=0&tz=<address>& (gx=1 with --update-url)\n"
    "\n"
    "Keywords that are empty or begin with 无结果 have no bid words.\n"
    "\n"
    "Faults: --fault ENDPOINT:KIND[:COUNT], repeatable; the first matching fault wins, COUNT limits it\n"
    "to that many requests. ENDPOINT: home login info report counter notice all. KIND:\n"
    "  stall         never answer          reset        half the body, then the connection drops\n"
    "  500           HTTP 500 error page   garbage      4096 bytes of binary noise as body\n"
    "  huge          answer padded to 64 MiB           many-cookies 300 extra Set-Cookie lines\n"
    "  no-token      (info) no token       token-last   (info) token is the last field\n"
    "  bad-utf8      (report) words that are not UTF-8\n"
    "  long-field    (report) a word of 1,000,000 bytes in the second record\n"
    "  nul-escape    (report) %00 in the word of the second record\n"
    "  escaped-words (report) words ending in \\/, \\\", \\\\ or \\u0009, as JSON escapes them\n"
    "  ftp-redirect  302 to an ftp:// address  gb2312-label head says GB2312, holds GBK-only characters\n"
    "  past-cap      answer padded to 64 MiB + 1";

// Accepts only text that QString::toInt reads as a whole number within low..high, both ends
// included; on failure out keeps its value. With 0..5000, "5000" passes while "5001" and "abc"
// fail.
bool parseNumber(const QString& text, int low, int high, int& out) {
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return false;
    out = value;
    return true;
}

// Splits at every colon: "report:reset:2" gives endpoint report, kind reset and times 2, while
// "report:reset" keeps times at -1 (no limit). A fourth part or an unknown name gives nullopt.
std::optional<Fault> parseFault(const QString& text) {
    QStringList parts = text.split(':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    Fault fault;
    bool endpointKnown = false, kindKnown = false;
    // The names in each table are distinct, so at most one entry matches and sets the field.
    for (const auto& [name, endpoint] : kEndpoints)
        if (parts[0] == QLatin1String(name)) fault.endpoint = endpoint, endpointKnown = true;
    for (const auto& [name, kind] : kKinds)
        if (parts[1] == QLatin1String(name)) fault.kind = kind, kindKnown = true;
    if (!endpointKnown || !kindKnown) return std::nullopt;
    // An empty or zero count fails, as in "report:reset:" or "report:reset:0", so a given count
    // always allows at least one request.
    if (parts.size() == 3 && !parseNumber(parts[2], 1, 1000000, fault.times)) return std::nullopt;
    // Kinds that shape one endpoint's answer make no sense elsewhere.
    bool infoOnly = fault.kind == FaultKind::noToken || fault.kind == FaultKind::tokenLast;
    // Endpoint::any is refused here too: "all:no-token" fails just like "home:no-token".
    if (infoOnly && fault.endpoint != Endpoint::loginInfo) return std::nullopt;
    bool reportOnly = fault.kind == FaultKind::badUtf8 || fault.kind == FaultKind::longField ||
                      fault.kind == FaultKind::nulEscape || fault.kind == FaultKind::escapedWords;
    if (reportOnly && fault.endpoint != Endpoint::report) return std::nullopt;
    return fault;
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    // When the option is absent, value() returns this default "0", which parseNumber accepts and
    // which means any free port.
    QCommandLineOption port("port", "Plain HTTP port on 127.0.0.1; 0 (the default) takes any free port.", "N", "0");
    QCommandLineOption httpsPort("https-port", "HTTPS port on 127.0.0.1; 0 (the default) takes any free port.", "N",
                                 "0");
    // The default comes from kDefaultRecords; the check further down limits the value to
    // kMaxRecords, and its message writes that limit out as 5000.
    QCommandLineOption records("records", "Bid words per keyword, 0 to 5000 (default 200).", "N",
                               QString::number(kDefaultRecords));
    QCommandLineOption recordLines("record-lines", "Put every record of a report on a line of its own.");
    QCommandLineOption longCookies("long-cookies",
                                   "Set enough cookies at login to pass 3,000 bytes of cookie text.");
    QCommandLineOption loginOnHomePage(
        "login-on-home-page",
        "For tests only: without a session, the home page logs the demo seller in, setting the same "
        "cookies as the login form (HttpOnly included), for browsers that fetch pages but cannot show "
        "the form.");
    QCommandLineOption latency("latency-ms", "Wait N ms before every answer.", "N", "0");
    QCommandLineOption expireAfter(
        "expire-after",
        "Expire every session after N report answers with bid words: later reports and the login info "
        "answer as to a session that has expired (no bid words, no token). 0 (the default): never.",
        "N", "0");
    QCommandLineOption updateUrl("update-url", "The notice asks for an update: gx=1&tz=URL&.", "URL");
    QCommandLineOption counterText("counter-text", "Serve TEXT (written as GBK) as the counter page.",
                                   "TEXT");
    QCommandLineOption noticeText("notice-text", "Serve TEXT (written as GBK) as the notice page.", "TEXT");
    QCommandLineOption stopOnEof("stop-on-stdin-eof",
                                 "Stop when standard input closes (ties the life to a parent).");
    QCommandLineOption fault("fault", "A fault, ENDPOINT:KIND[:COUNT] (see above); repeatable.", "FAULT");
    parser.addOptions({port, httpsPort, records, recordLines, longCookies, loginOnHomePage, latency, expireAfter,
                       updateUrl, counterText, noticeText, stopOnEof, fault});

    // QCommandLineParser takes the first element as the program name, so a name is put before the
    // caller's arguments, which start after it.
    QStringList args{"quorvik-sim"};
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    ParsedOptions result;
    // An unknown option, or one missing its value, fails here; the message is Qt's error text and
    // options stays empty.
    if (!parser.parse(args)) {
        result.message = parser.errorText().toStdString();
        return result;
    }
    // Help is answered before any value is checked, so "--help --records 9999" still gives the
    // help text, with help set.
    if (parser.isSet("help")) {
        result.help = true;
        result.message = parser.helpText().toStdString();
        return result;
    }
    // Only the first stray argument is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        result.message = "unexpected argument: " + parser.positionalArguments().first().toStdString();
        return result;
    }

    SimOptions options;
    // These flags take no value; isSet alone decides them.
    options.layout = parser.isSet(recordLines) ? ReportLayout::linePerRecord : ReportLayout::oneLine;
    options.longCookies = parser.isSet(longCookies);
    options.loginOnHomePage = parser.isSet(loginOnHomePage);
    options.stopOnStdinEof = parser.isSet(stopOnEof);
    // The numbers are checked in this order, and the first one out of range ends parsing with its
    // message, leaving options unset.
    if (!parseNumber(parser.value(port), 0, 65535, options.port)) {
        result.message = "--port takes 0 to 65535";
        return result;
    }
    if (!parseNumber(parser.value(httpsPort), 0, 65535, options.httpsPort)) {
        result.message = "--https-port takes 0 to 65535";
        return result;
    }
    if (!parseNumber(parser.value(records), 0, kMaxRecords, options.records)) {
        result.message = "--records takes 0 to 5000";
        return result;
    }
    if (!parseNumber(parser.value(latency), 0, 600000, options.latencyMs)) {
        result.message = "--latency-ms takes 0 to 600000";
        return result;
    }
    if (!parseNumber(parser.value(expireAfter), 0, 1000000, options.expireAfter)) {
        result.message = "--expire-after takes 0 to 1000000";
        return result;
    }
    options.updateUrl = parser.value(updateUrl).toStdString();
    if (options.updateUrl.find('&') != std::string::npos) {
        result.message = "--update-url cannot hold \"&\", which ends the address on the notice page";
        return result;
    }
    // isSet keeps an absent text apart from an empty one: --counter-text "" serves an empty page,
    // while no option keeps nullopt.
    if (parser.isSet(counterText)) options.counterText = parser.value(counterText).toStdString();
    if (parser.isSet(noticeText)) options.noticeText = parser.value(noticeText).toStdString();
    // values() returns the faults in the order given; a single bad fault discards them all,
    // including those parsed before it.
    for (const QString& faultText : parser.values(fault)) {
        std::optional<Fault> parsed = parseFault(faultText);
        if (!parsed) {
            result.message = "bad --fault " + faultText.toStdString() + " (see --help)";
            return result;
        }
        options.faults.push_back(*parsed);
    }
    // options is set only here, and message is left empty.
    result.options = std::move(options);
    return result;
}

}  // namespace sim
