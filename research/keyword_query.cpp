/*
 * Reads the keyword box into code page 936 keywords, builds one report request per keyword, turns
 * the answer into list rows and writes the end-of-run message. keywordLines trims and converts the
 * typed lines, and reportDate, reportAddress and reportBody make a request from them.
 * rowsFromAnswer fills columns 1 to 7 field by field, scaling figures through scaledFigure.
 * endOfRunMessage joins a RunReport's non-empty parts.
 */
#include "research/keyword_query.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <optional>

#include "platform/codepage.h"
#include "research/bid_word.h"
#include "research/line_blanks.h"
#include "web/pattern_matcher.h"
#include "web/text.h"

namespace research {
namespace {

// The pattern searched for one field of a record, and the prefix and suffix then cut from each
// match to leave its value.
struct Field {
    const char* pattern;
    const char* prefix;
    const char* suffix;
};

// The seven fields of a record, in the order of the list's columns 1 to 7.
constexpr std::array<Field, 7> kFields{{
    {"word\":\".*?\",", "word\":\"", "\","},
    {"impression\":\".*?\"", "impression\":\"", "\""},
    {"click\":\".*?\"", "click\":\"", "\""},
    {"ctr\":\".*?\"", "ctr\":\"", "\""},
    {"cvr\":\".*?\"", "cvr\":\"", "\""},
    {"avgPrice\":\".*?\"", "avgPrice\":\"", "\""},
    {"competition\":\".*?\"", "competition\":\"", "\""},
}};

// Sent as the form's _referer value exactly as written: it is already percent-encoded, and
// reportBody adds no encoding.
constexpr std::string_view kReferer =
    "%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D%25E7%2594%25B7%25E8%25A3%2585%26tab%3Dtabs-category%26start%"
    "3D%26end%3D";

// Removes the first occurrence of `part`, searched from the start, letters compared exactly.
void removeFirst(std::string& text, std::string_view part) {
    if (auto at = text.find(part); at != std::string::npos) text.erase(at, part.size());
}

// Each search resumes where the last part was cut out, so text before that point is not searched
// again.
void removeAll(std::string& text, std::string_view part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0, hence the offsets; localtime_r gives the local date,
// not UTC.
std::chrono::year_month_day localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year{local.tm_year + 1900} / std::chrono::month(local.tm_mon + 1) /
           std::chrono::day(local.tm_mday);
}

std::string reportDate(int rangeItem, std::chrono::year_month_day today) {
    // Any item other than 0, 1 or 2 gives -1, which yields an empty date.
    int daysBack = rangeItem == 0 ? 1 : rangeItem == 1 ? 2 : rangeItem == 2 ? 7 : -1;
    if (daysBack < 0) return {};
    // Subtracting through sys_days counts calendar days, so month ends, year ends and leap days
    // are crossed without field arithmetic.
    const std::chrono::year_month_day day{std::chrono::sys_days(today) - std::chrono::days(daysBack)};
    // Month and day are written as plain unsigned numbers, so no zero padding appears.
    return std::to_string(static_cast<int>(day.year())) + "-" +
           std::to_string(static_cast<unsigned>(day.month())) + "-" +
           std::to_string(static_cast<unsigned>(day.day()));
}

std::string reportAddress(std::string_view platformOrigin, std::string_view keyword, std::string_view date) {
    // Only the keyword is URL-encoded; the date goes in as it stands.
    return std::string(platformOrigin) +
           "/report/getRelatedBidwordList.htm?bidwordstr=" + web::urlEncode(keyword, false, true) +
           "&theDate=" + std::string(date);
}

std::string reportBody(std::string_view token) {
    // The token is appended as it stands, unencoded.
    return "sla=json&isAjaxRequest=true&token=" + std::string(token) + "&_referer=" + std::string(kReferer);
}

std::string scaledFigure(std::string_view text) {
    // Trace: "  +5.2e1x" skips the blanks, reads "+5.2e1", drops the plus, parses 52 and returns
    // "0.52".
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The longest leading decimal number: sign, digits, fraction, exponent.
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    bool anyDigit = i > digitsStart;
    if (i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        // A point counts only next to a digit: ".5" and "5." are numbers, while a lone "." is not
        // and leaves the value 0.
        if (anyDigit || j > i + 1) {
            anyDigit = true;
            i = j;
        }
    }
    double value = 0;
    if (anyDigit) {
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            const size_t expDigits = j;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            // An exponent is taken only when digits follow it: "5e" reads as 5.
            if (j > expDigits) i = j;
        }
        std::string_view number = text.substr(start, i - start);
        if (!number.empty() && number.front() == '+') number.remove_prefix(1);  // from_chars takes no '+'
        std::from_chars(number.data(), number.data() + number.size(), value);
    }
    char out[64];
    // to_chars ignores the locale, and general format with 13 digits matches %.13g.
    auto result = std::to_chars(out, out + sizeof out, value * 0.01, std::chars_format::general, 13);
    return std::string(out, result.ptr);
}

std::vector<platform::ListRow> rowsFromAnswer(std::string_view decodedAnswer) {
    // The count of word prefixes decides how many rows are made; each field's j-th match fills row
    // j - 1.
    const int n = web::countOccurrences(decodedAnswer, "word\":\"", false);
    std::vector<platform::ListRow> rows;
    if (n <= 0) return rows;
    rows.assign(static_cast<size_t>(n), platform::ListRow(8));
    for (size_t f = 0; f < kFields.size(); ++f) {
        web::PatternMatcher matcher;
        matcher.search(kFields[f].pattern, decodedAnswer);
        for (int j = 1; j <= n; ++j) {
            std::string value = matcher.matchText(j);
            removeFirst(value, kFields[f].prefix);
            removeFirst(value, kFields[f].suffix);
            if (f == 0) {
                // Bold tags are removed, the closing one in its JSON-escaped form "<\/b>".
                removeAll(value, "<b>");
                removeAll(value, "<\\/b>");
                // A NUL of the word, raw or escaped, becomes a blank there, as every control character.
                value = decodeBidWord(value);
            } else {
                // The program's texts hold no NUL, and an answer's "%00" must not bring one into the
                // list (nor into an export). A figure ends at its first NUL, as a NUL-terminated string
                // reads it: cut rather than drop, so no new figure is made by joining the pieces.
                value.resize(std::min(value.find('\0'), value.size()));
            }
            std::string& cell = rows[j - 1][f + 1];
            // Fields 3 and 4 (ctr, cvr) become percentages: "523" gives "5.23%".
            if (f == 3 || f == 4) {
                cell = scaledFigure(value) + "%";
            } else if (f == 5) {
                // avgPrice is scaled without a percent sign: "150" gives "1.5".
                cell = scaledFigure(value);
            } else {
                cell = std::move(value);
            }
        }
    }
    return rows;
}

KeywordLines keywordLines(std::u16string_view boxText) {
    KeywordLines lines;
    size_t start = 0;
    while (start < boxText.size()) {
        // Only CR LF splits: a lone CR or LF stays inside its line.
        const size_t end = std::min(boxText.find(u"\r\n", start), boxText.size());
        const std::u16string_view line = withoutEndBlanks(boxText.substr(start, end - start));
        // After the last line, start passes the text's size and the loop stops; a final CR LF adds
        // no line.
        start = end + 2;
        if (line.empty()) continue;
        // Exact conversion fails on a character that code page 936 lacks, which sends the line to
        // unreadable unchanged.
        if (std::optional<std::string> keyword = platform::fromUtf16Exact(line, 936)) {
            lines.keywords.push_back(std::move(*keyword));
        } else {
            lines.unreadable.emplace_back(line);
        }
    }
    return lines;
}

namespace {

// `heading` is written here in UTF-8, as the program's own texts are.
void addPart(std::u16string& text, const char* heading, const std::vector<std::u16string>& keywords) {
    // The heading is written only before the first non-empty keyword, so a part with none adds
    // nothing.
    bool headed = false;
    for (const std::u16string& keyword : keywords) {
        if (keyword.empty()) continue;
        if (!headed) {
            if (!text.empty()) text += u"\r\n\r\n";
            text += platform::toUtf16(heading, 65001);
            headed = true;
        }
        text += u"\r\n" + keyword;
    }
}

std::vector<std::u16string> inUtf16(const std::vector<std::string>& keywords) {
    std::vector<std::u16string> wide;
    for (const std::string& keyword : keywords) wide.push_back(platform::toUtf16(keyword, 936));
    return wide;
}

}  // namespace

std::u16string endOfRunMessage(const RunReport& report) {
    std::u16string text;
    addPart(text, "以下关键词查询失败，未加入列表，请重新查询：", inUtf16(report.failed));
    addPart(text, "以下关键词含有无法识别的字符，未查询：", report.unreadable);
    addPart(text, "以下关键词没有查到竞价词（若全都如此，请重新登录后再查）：",
            inUtf16(report.withoutBidWords));
    addPart(text, "登录已过期，以下关键词未查询，请重新登录后再查：", inUtf16(report.expired));
    addPart(text, "以下关键词未查询（查询已停止）：", inUtf16(report.stopped));
    return text;
}

}  // namespace research
