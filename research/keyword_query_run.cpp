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

// No answer at all (the engine's failure messages are numbered 700 and up), or an answer whose status
// is not a success: the keyword's bid words are missing, not absent.
bool requestFailed(std::string_view statusText) { return statusText.empty() || statusText.front() != '2'; }

}  // namespace

void runKeywordQuery() {
    std::lock_guard run(queryLock());
    const MainControls& controls = mainControls();
    const std::vector<std::string> keywords =
        web::splitOnDelimiter(platform::controlText(controls.keywordBox), "\r\n");
    const std::string date = reportDate(platform::comboIndex(controls.rangeCombo), localToday());
    std::vector<std::string> failed;

    for (const std::string& keyword : keywords) {
        web::CookieText sent = sessionCookies().get();
        web::CookieText answerCookies;
        std::string status;
        const std::string answer =
            web::WebFetch({.url = reportAddress(hosts().backendHost, keyword, date),
                           .method = 1,
                           .body = reportBody(sessionToken().get()),
                           .cookies = &sent,
                           .responseCookies = &answerCookies,
                           .statusText = &status});
        // The answer's cookies go into the session as it stands now, not into the copy sent: a login
        // that landed while the request was under way keeps its cookies.
        sessionCookies().update([&](std::string& session) { web::mergeCookies(session, answerCookies); });
        if (requestFailed(status)) failed.push_back(keyword);
        std::vector<platform::ListRow> rows = rowsFromAnswer(web::urlDecode(answer, true));
        if (!rows.empty()) {
            // Whole rows in one list step, numbered on from the rows already there, so a pass running
            // at the same time never splits a row's cells.
            std::lock_guard list(listLock());
            controls.resultList->appendRows(std::move(rows), 0);
        }
        pauseAfterKeyword();
    }
    if (!failed.empty()) platform::showMessage(failedKeywordsMessage(failed));
}

}  // namespace research
