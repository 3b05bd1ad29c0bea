#pragma once
// The keyword query: for every keyword of keywordBox, one request to the platform's related-bid-word
// report, and one row of resultList per bid word of the answer.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_control.h"

namespace research {

// The body of the worker that the query button starts. Holds queryLock for its whole run. A line of
// keywordBox that code page 936 cannot hold is not queried. A keyword whose request failed (no
// answer, an error status, or an answer that did not come back whole) adds no rows. progressBar and
// statusLabel show the keywords handled of those sent ("正在查询：k/N"), and statusLabel the end
// ("查询完毕：..." or "查询已停止：..."). The run stops at the stop of the run under way
// (research/query_run.h): no request after it, the one under way given up, the wait cut short. A
// whole answer without a bid word whose login info then gives no token ends the run too: the
// session has expired. The run ends with one message box that names the keywords that brought no
// rows, and the ones not sent; then the run is over (endQueryRun).
void runKeywordQuery();

// The lines of keywordBox's text, split at CR LF, each without its end blanks (line_blanks.h): each
// line in code page 936 among `keywords`, or, when it holds a character that code page lacks, among
// `unreadable` as typed. A line left empty is no keyword. keywordLines(u"男装\r\n❤爱心\r\n\r\n ab\r\n")
// gives keywords {"男装", "ab"} (code page 936) and unreadable {u"❤爱心"}.
struct KeywordLines {
    std::vector<std::string> keywords;
    std::vector<std::u16string> unreadable;
};
KeywordLines keywordLines(std::u16string_view boxText);

// What the box at the end of a run names, each part in box order.
struct RunReport {
    std::vector<std::string> failed;           // code page 936
    std::vector<std::u16string> unreadable;    // as typed, not queried
    std::vector<std::string> withoutBidWords;  // a whole answer without any bid word; code page 936
    std::vector<std::string> expired;          // not queried: the login had expired; code page 936
    std::vector<std::string> stopped;          // not queried: the run was stopped; code page 936
};

// The text of that box: each part that names a keyword, in the order above, as its heading line and
// one keyword per line, with an empty line between parts; CR LF line ends. An empty keyword is not
// named, as its empty line would read as the gap between parts. "" when there is nothing to name.
std::u16string endOfRunMessage(const RunReport& report);

// The report day for the rangeCombo item (0 yesterday, 1 the day before, 2 seven days back) as
// year-month-day without leading zeros: reportDate(0, 2016y/3/1) == "2016-2-29"; "" for any other item.
std::string reportDate(int rangeItem, std::chrono::year_month_day today);

// Today's local date, from which a run computes its report day.
std::chrono::year_month_day localToday();

// The report address and form body for one keyword.
// `platformOrigin` is the scheme and host, platformAddress(""): reportAddress("https://h", "ab", "d") is
// "https://h/report/getRelatedBidwordList.htm?bidwordstr=%61%62&theDate=d".
std::string reportAddress(std::string_view platformOrigin, std::string_view keyword, std::string_view date);
std::string reportBody(std::string_view token);

// A figure of the answer times 0.01, written as "%.13g" whatever the user's locale: leading blanks
// skipped, the longest leading decimal number read, 0 when there is none. scaledFigure("523") == "5.23".
std::string scaledFigure(std::string_view text);

// The rows of one decoded answer (code page 936), each with its eight cells, column 0 left empty for
// the running number. One search per field serves every row. The word is read as the platform means
// it (decodeBidWord); a figure holds no NUL: it ends where the field's first NUL stood.
std::vector<platform::ListRow> rowsFromAnswer(std::string_view decodedAnswer);

}  // namespace research
