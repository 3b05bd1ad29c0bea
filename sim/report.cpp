/*
 * Builds the report's records from the keyword and fixed word lists, then writes them out as the
 * platform's JSON. recordsFor derives a per-keyword offset and calls recordAt for each index.
 * recordAt picks a word combination through wordAt and draws each figure from a hash of keyword,
 * date, index and field name, so equal inputs always give equal records. reportAnswer escapes each
 * word with appendText, marks the keyword, adds the tails a WordFault asks for, then appends the
 * figures unescaped. isReportDate stands apart and checks a date text.
 */
#include "sim/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <numeric>

#include "sim/hash.h"

namespace sim {
namespace {

// A bid word is opener + lead + keyword + tail; each list starts with the empty choice, so the
// combination 0 is the keyword itself. No entry of one list begins with an entry of the list before it,
// which keeps the words distinct.
constexpr std::array<std::string_view, 5> kOpeners = {"", "2024", "2025", "正品", "高档"};
constexpr std::array<std::string_view, 41> kLeads = {
    "",     "新款", "春季", "夏季",   "秋季",   "冬季", "韩版", "日系", "潮牌", "大码", "修身",
    "宽松", "休闲", "商务", "中老年", "青少年", "学生", "加厚", "薄款", "纯棉", "百搭", "复古",
    "时尚", "高端", "品牌", "特价",   "爆款",   "网红", "简约", "欧美", "国潮", "轻奢", "原创",
    "早春", "秋冬", "外贸", "加绒",   "情侣",   "中式", "户外", "真皮"};
constexpr std::array<std::string_view, 61> kTails = {
    "",           "外套", "套装", "上衣",     "夹克",   "卫衣", "衬衫", "短袖",     "长袖",
    "裤子",       "毛衣", "马甲", "风衣",     "棉服",   "背心", "批发", "包邮",     "旗舰店",
    "官方旗舰店", "清仓", "促销", "推荐",     "排行榜", "图片", "价格", "怎么样",   "哪个牌子好",
    "代购",       "现货", "定制", "厂家直销", "同款",   "礼盒", "送礼", "一件代发", "新品",
    "专卖店",     "官网", "配件", "男",       "女",     "男士", "女士", "儿童",     "男童",
    "女童",       "宝宝", "婴儿", "孕妇",     "老人",   "夏天", "冬天", "黑色",     "白色",
    "红色",       "灰色", "蓝色", "小号",     "中号",   "加大", "超薄"};

// 5 × 41 × 61 = 12505 combinations; combination 0 is kept for record 0, which leaves 12504 for the
// other records.
constexpr std::uint64_t kCombinations = kOpeners.size() * kLeads.size() * kTails.size();
// Records 1.. walk the combinations 1..kCombinations-1 in a keyword-dependent order; a stride
// coprime with their number visits each once.
constexpr std::uint64_t kStride = 7919;
// 12504 ≥ 5000, so the at most 4999 records after the first never reuse a combination.
static_assert(kCombinations - 1 >= kMaxRecords);
static_assert(std::gcd(kStride, kCombinations - 1) == 1);

// Reads the combination c as mixed-radix digits: opener = c % 5, lead = (c / 5) % 41, tail = c /
// 205, which stays below 61 for every c under 12505. For example, c = 205 gives keyword + 外套, and
// c = 6 gives 2024新款 + keyword.
std::string wordAt(std::string_view keyword, std::uint64_t combination) {
    std::string word(kOpeners[combination % kOpeners.size()]);
    word += kLeads[(combination / kOpeners.size()) % kLeads.size()];
    word += keyword;
    word += kTails[combination / (kOpeners.size() * kLeads.size())];
    return word;
}

// The 0x1F separator keeps neighbouring parts from running together, so keyword "ab" with date "c"
// and keyword "a" with date "bc" hash different keys.
std::uint64_t figureHash(std::string_view keyword, std::string_view date, int index, std::string_view field) {
    std::string key(keyword);
    key.append("\x1f").append(date).append("\x1f").append(std::to_string(index)).append("\x1f").append(field);
    return stableHash(key);
}

BidRecord recordAt(std::string_view keyword, std::string_view date, int index, std::uint64_t offset) {
    // Index i ≥ 1 takes 1 + ((i − 1) × 7919 + offset) mod 12504, which always lies in 1..12504.
    // With offset 0, index 1 takes 1 and index 2 takes 7920.
    std::uint64_t combination =
        index == 0 ? 0 : 1 + (static_cast<std::uint64_t>(index - 1) * kStride + offset) % (kCombinations - 1);
    auto draw = [&](std::string_view field, std::uint64_t range) {
        return figureHash(keyword, date, index, field) % range;
    };

    // Impressions fall off along the list, as the platform sorts its related words by them.
    std::uint64_t base = 20000 + stableHash(std::string(keyword).append("\x1f").append(date)) % 480000;
    // Computes base × 20 / (20 + index), scales it by 70 to 130 percent and keeps it at 5 or more.
    // With base 100000 and noise 30, index 0 gives 100000 and index 20 gives 50000.
    std::uint64_t impression =
        std::max<std::uint64_t>(5, base * 20 / (20 + index) * (70 + draw("noise", 61)) / 100);
    // ctr lies in 30..1499, and click rounds impression × ctr / 10000 to the nearest integer:
    // 100000 impressions at ctr 292 give (29200000 + 5000) / 10000 = 2920 clicks.
    std::uint64_t ctr = 30 + draw("ctr", 1470);
    std::uint64_t click = (impression * ctr + 5000) / 10000;
    // cvr lies in 0..1199, avgPrice in 15..800 and competition in 1..3000.
    return BidRecord{wordAt(keyword, combination),
                     std::to_string(impression),
                     std::to_string(click),
                     std::to_string(ctr),
                     std::to_string(draw("cvr", 1200)),
                     std::to_string(15 + draw("avgPrice", 786)),
                     std::to_string(1 + draw("competition", 3000))};
}

// Writes %XX with upper-case hex: '%' becomes %25 and byte 0xE7 becomes %E7.
void appendPercent(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// JSON string content as the platform writes it, with the answer's own percent layer on top.
void appendText(std::string& out, std::string_view text, bool escapeNonAscii) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '/') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else if (c == '%' || (escapeNonAscii && byte >= 0x80)) {
            appendPercent(out, byte);
        } else {
            out += c;
        }
    }
}

// The value is written as it is, unescaped; every caller passes a digit string from a BidRecord.
void appendField(std::string& out, std::string_view key, std::string_view value) {
    out.append(",\"").append(key).append("\":\"").append(value).append("\"");
}

}  // namespace

std::vector<BidRecord> recordsFor(std::string_view keywordUtf8, std::string_view date, int count) {
    std::vector<BidRecord> records;
    // The empty keyword, and any keyword with the no-result prefix, give no records whatever the
    // count.
    if (keywordUtf8.empty() || keywordUtf8.starts_with(kNoResultPrefix)) return records;
    // A negative count gives no records, and one above 5000 gives 5000.
    count = std::clamp(count, 0, kMaxRecords);
    // The offset hashes the keyword alone, so the order of words is the same on every date and
    // only the figures change with the date.
    std::uint64_t offset = stableHash(keywordUtf8) % (kCombinations - 1);
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) records.push_back(recordAt(keywordUtf8, date, i, offset));
    return records;
}

bool isReportDate(std::string_view date) {
    // Each part must be 1 to 4 digits with no leading zero, read whole by from_chars. "03" and "0"
    // fail, and "9-1" fails as a day because from_chars stops at the dash.
    auto number = [](std::string_view piece, int& out) {
        if (piece.empty() || piece.front() == '0' || piece.size() > 4) return false;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out);
        return ec == std::errc() && end == piece.data() + piece.size();
    };
    size_t first = date.find('-');
    size_t second = first == std::string_view::npos ? first : date.find('-', first + 1);
    // A date with fewer than two dashes, such as "2024-3", fails here.
    if (second == std::string_view::npos) return false;
    int year = 0, month = 0, day = 0;
    if (!number(date.substr(0, first), year) || !number(date.substr(first + 1, second - first - 1), month) ||
        !number(date.substr(second + 1), day))
        return false;
    // The leading-zero rule already keeps the month at 1 or more, so this check keeps kDays[month
    // - 1] within the table; the year must have four digits.
    if (year < 1000 || month > 12) return false;
    // Gregorian leap years: 2016 and 2000 are leap years and 1900 is not, so "2016-2-29" passes
    // and "2017-2-29" fails.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string reportAnswer(std::string_view keywordUtf8, const std::vector<BidRecord>& records,
                         ReportLayout layout, WordFault fault) {
    std::string out = "{\"code\":\"200\",\"msg\":\"\",\"result\":[";
    for (size_t i = 0; i < records.size(); ++i) {
        const BidRecord& r = records[i];
        // Odd records get the percent layer on their non-ASCII bytes; even records keep raw UTF-8.
        bool escape = i % 2 == 1;
        if (i > 0) out += ',';
        if (layout == ReportLayout::linePerRecord) out += '\n';
        out += "{\"word\":\"";
        if (fault == WordFault::longWord && i == 1) out.append(kLongWordBytes, 'x');
        // Only the first occurrence of the keyword is marked, and an empty keyword marks nothing.
        // The closing tag's slash is written the way JSON escapes it.
        size_t at = keywordUtf8.empty() ? std::string_view::npos : std::string_view(r.word).find(keywordUtf8);
        if (at == std::string_view::npos) {
            appendText(out, r.word, escape);
        } else {
            appendText(out, std::string_view(r.word).substr(0, at), escape);
            out += "<b>";
            appendText(out, keywordUtf8, escape);
            out += "<\\/b>";
            appendText(out, std::string_view(r.word).substr(at + keywordUtf8.size()), escape);
        }
        // The fault tails are appended raw, after appendText: "%E7%94" and kNulTail keep their
        // percent signs instead of becoming %25, and 0xFF stays a single byte.
        if (fault == WordFault::badUtf8 && i % 10 == 0) out += "%E7%94";
        if (fault == WordFault::badUtf8 && i % 10 == 5) out += '\xFF';
        if (fault == WordFault::nulEscape && i == 1) out += kNulTail;
        if (fault == WordFault::escapedCharacters) appendText(out, kEscapedTails[i % 4], escape);
        out += '"';
        appendField(out, "impression", r.impression);
        appendField(out, "click", r.click);
        appendField(out, "ctr", r.ctr);
        appendField(out, "cvr", r.cvr);
        appendField(out, "avgPrice", r.avgPrice);
        appendField(out, "competition", r.competition);
        out += '}';
    }
    // The closing newline is written only when there are records; with no records the answer is
    // {"code":"200","msg":"","result":[]}.
    if (layout == ReportLayout::linePerRecord && !records.empty()) out += '\n';
    out += "]}";
    return out;
}

}  // namespace sim
