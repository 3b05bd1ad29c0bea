#include "research/keyword_query.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "research/hosts.h"
#include "research/login_window.h"
#include "research/query_run.h"
#include "research/shared_state.h"
#include "web/cookie_text.h"
#include "web/text.h"
#include "web/web_fetch.h"

namespace research {
namespace {

// The wait after a keyword, on a steady clock; it blocks only this worker, and a stop cuts it short.
void pauseAfterKeyword(QueryStop& stop) {
    const int item = platform::comboIndex(mainControls().delayCombo);
    const int ms = item == 1 ? 3000 : item == 2 ? 5000 : 0;
    if (ms > 0) stop.pause(std::chrono::milliseconds(ms + 1));
}

// The bar and the status line: `handled` of `sent` keywords. The maximum is set at every step, as an
// export in between uses the bar for its rows. A run that sends nothing leaves an empty bar of 1: a
// bar of maximum 0 shows a busy indicator that would never end.
void showProgress(size_t handled, size_t sent) {
    const MainControls& controls = mainControls();
    if (controls.progressBar != nullptr) {
        platform::setProgressMaximum(controls.progressBar, static_cast<int>(std::max<size_t>(sent, 1)));
        platform::setProgressPosition(controls.progressBar, static_cast<int>(handled));
    }
    if (controls.statusLabel != nullptr) {
        platform::setControlText(controls.statusLabel, platform::gbk("正在查询：") + std::to_string(handled) + "/" +
                                                           std::to_string(sent));
    }
}

// A whole answer without a bid word is also what the platform gives once the session has expired.
// The login-info request, with the session's cookies, tells which: no token, no session. The token in
// use stays as it is either way.
bool sessionExpired() {
    const web::CookieText before = sessionCookies().get();
    web::CookieText session = before;
    const bool expired = loginInfoToken(session).empty();
    sessionCookies().replaceIf(before, std::move(session));
    return expired;
}

// No answer at all (the engine's failure messages are numbered 700 and up), an answer whose status
// is not a success, or one that did not come back whole: the keyword's bid words are missing, not
// absent, and rows read from such an answer would look complete when they are not.
bool requestFailed(std::string_view statusText, bool whole) {
    return statusText.empty() || statusText.front() != '2' || !whole;
}

}  // namespace

void runKeywordQuery() {
    const std::shared_ptr<QueryStop> stop = currentQueryStop();
    std::u16string message;
    {
        std::lock_guard run(queryLock());
        const MainControls& controls = mainControls();
        KeywordLines lines = keywordLines(platform::controlTextUtf16(controls.keywordBox));
        const std::string date = reportDate(platform::comboIndex(controls.rangeCombo), localToday());
        RunReport report;
        report.unreadable = std::move(lines.unreadable);
        const std::vector<std::string>& keywords = lines.keywords;
        size_t handled = 0;
        size_t rowsAdded = 0;
        bool expired = false;
        showProgress(0, keywords.size());

        for (; handled < keywords.size() && !stop->requested(); ++handled) {
            const std::string& keyword = keywords[handled];
            const web::CookieText before = sessionCookies().get();
            web::CookieText session = before;
            std::string status;
            bool whole = false;
            const std::string answer = web::WebFetch({.url = reportAddress(platformAddress(""), keyword, date),
                                                      .method = 1,
                                                      .body = reportBody(sessionToken().get()),
                                                      .cookies = &session,
                                                      .statusText = &status,
                                                      .whole = &whole,
                                                      .cancel = stop->flag()});
            // A request given up for a stop brings nothing: the keyword counts as not sent.
            if (stop->requested()) break;
            // The answer's cookies, merged into the session sent, count only while that is still the
            // session: a login that landed while the request was under way owns the session now, and an
            // answer to the old one must change none of its cookies (same names and deletions included).
            sessionCookies().replaceIf(before, std::move(session));
            if (requestFailed(status, whole)) {
                report.failed.push_back(keyword);
            } else if (std::vector<platform::ListRow> rows = rowsFromAnswer(web::urlDecode(answer, true));
                       rows.empty()) {
                if (sessionExpired()) {
                    expired = true;
                    break;
                }
                report.withoutBidWords.push_back(keyword);
            } else {
                // Whole rows in one list step, numbered on from the rows already there, so a pass running
                // at the same time never splits a row's cells.
                rowsAdded += rows.size();
                std::lock_guard list(listLock());
                controls.resultList->appendRows(std::move(rows), 0);
            }
            showProgress(handled + 1, keywords.size());
            pauseAfterKeyword(*stop);
        }

        const std::vector<std::string> notSent(keywords.begin() + static_cast<std::ptrdiff_t>(handled), keywords.end());
        (expired ? report.expired : report.stopped) = notSent;
        const bool ended = handled == keywords.size() && !stop->requested();
        const std::string counts = std::to_string(handled) + (ended ? "" : "/" + std::to_string(keywords.size())) +
                                   platform::gbk(" 个关键词，加入 ") + std::to_string(rowsAdded) + platform::gbk(" 行");
        if (controls.statusLabel != nullptr) {
            platform::setControlText(controls.statusLabel,
                                     platform::gbk(ended ? "查询完毕：" : "查询已停止：") + counts);
        }
        message = endOfRunMessage(report);
    }
    // The run is over before its box: the button takes clicks again once the box is closed.
    endQueryRun();
    if (!message.empty()) platform::showMessage(message);
}

}  // namespace research
