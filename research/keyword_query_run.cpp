#include "research/keyword_query.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/list_control.h"
#include "research/hosts.h"
#include "research/shared_state.h"
#include "web/cookie_text.h"
#include "web/text.h"
#include "web/web_fetch.h"

namespace research {
namespace {

// The wait after a keyword, on a steady clock; it blocks only this worker.
void pauseAfterKeyword() {
    const int item = platform::comboIndex(mainControls().delayCombo);
    const int ms = item == 1 ? 3000 : item == 2 ? 5000 : 0;
    if (ms > 0) std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms + 1));
}

// No answer at all (the engine's failure messages are numbered 700 and up), an answer whose status
// is not a success, or one that did not come back whole: the keyword's bid words are missing, not
// absent, and rows read from such an answer would look complete when they are not.
bool requestFailed(std::string_view statusText, bool whole) {
    return statusText.empty() || statusText.front() != '2' || !whole;
}

}  // namespace

void runKeywordQuery() {
    std::lock_guard run(queryLock());
    const MainControls& controls = mainControls();
    KeywordLines lines = keywordLines(platform::controlTextUtf16(controls.keywordBox));
    const std::string date = reportDate(platform::comboIndex(controls.rangeCombo), localToday());
    RunReport report;
    report.unreadable = std::move(lines.unreadable);

    for (const std::string& keyword : lines.keywords) {
        const web::CookieText before = sessionCookies().get();
        web::CookieText session = before;
        std::string status;
        bool whole = false;
        const std::string answer = web::WebFetch({.url = reportAddress(platformAddress(""), keyword, date),
                                                  .method = 1,
                                                  .body = reportBody(sessionToken().get()),
                                                  .cookies = &session,
                                                  .statusText = &status,
                                                  .whole = &whole});
        // The answer's cookies, merged into the session sent, count only while that is still the
        // session: a login that landed while the request was under way owns the session now, and an
        // answer to the old one must change none of its cookies (same names and deletions included).
        sessionCookies().replaceIf(before, std::move(session));
        if (requestFailed(status, whole)) {
            report.failed.push_back(keyword);
        } else if (std::vector<platform::ListRow> rows = rowsFromAnswer(web::urlDecode(answer, true));
                   rows.empty()) {
            report.withoutBidWords.push_back(keyword);
        } else {
            // Whole rows in one list step, numbered on from the rows already there, so a pass running
            // at the same time never splits a row's cells.
            std::lock_guard list(listLock());
            controls.resultList->appendRows(std::move(rows), 0);
        }
        pauseAfterKeyword();
    }
    const std::u16string message = endOfRunMessage(report);
    if (!message.empty()) platform::showMessage(message);
}

}  // namespace research
