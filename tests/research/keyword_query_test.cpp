// The pure steps of the keyword query: the keyword lines, the report day, the request, the figures,
// the rows of an answer and the text of the box that ends a run. The run on real controls is in
// keyword_query_run_test.cpp, the run against the simulator in tests/app/query_test.cpp.

#include "research/keyword_query.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <iterator>

#include "platform/codepage.h"
#include "platform/gbk_literal.h"
#include "research/bid_word.h"
#include "web/text.h"

namespace {

using namespace std::chrono;
using platform::gbk;
using testing::ElementsAre;

// Split as splitOnDelimiter splits, each line read whole: a line with one character that code page
// 936 lacks is no keyword, however much of it the code page holds.
TEST(KeywordLines, SetsApartTheLinesCodePage936CannotHold) {
    struct Case {
        std::u16string box;
        std::vector<std::string> keywords;  // UTF-8 here
        std::vector<std::u16string> unreadable;
    };
    const Case cases[] = {
        {u"", {}, {}},
        {u"男装\r\n\r\nab\r\n", {"男装", "ab"}, {}},  // an empty line is no keyword
        {u"\r\n", {}, {}},
        {u"❤爱心\r\n한국어\r\n𠮷野家", {}, {u"❤爱心", u"한국어", u"𠮷野家"}},
        {u"a\r\n❤\r\n\r\nb?\r\n", {"a", "b?"}, {u"❤"}},
        {u"€\r\n\xF8F5\r\n\xD800", {"€", "\xEF\xA3\xB5"}, {u"\xD800"}},  // lone surrogate: no keyword
        // Blanks at a line's ends mean nothing, and a line left empty is no keyword; blanks inside stay.
        {u"a\nb\r\n c ", {"a\nb", "c"}, {}},
        {u" \r\n\t\r\n\u3000\r\n", {}, {}},
        {u"\u3000夏季 连衣裙\t\r\n 2024 \r\n ❤ ", {"夏季 连衣裙", "2024"}, {u"❤"}},
        {u"隆\u3000\r\n\u3000、", {"隆", "、"}, {}},  // 隆 and 、 end and begin with the byte 0xA1
    };
    for (const Case& c : cases) {
        const research::KeywordLines lines = research::keywordLines(c.box);
        std::vector<std::string> keywords;
        for (const std::string& k : lines.keywords) keywords.push_back(platform::convertText(k, 936, 65001));
        EXPECT_EQ(keywords, c.keywords) << testing::PrintToString(platform::fromUtf16(c.box, 65001));
        EXPECT_EQ(lines.unreadable, c.unreadable) << testing::PrintToString(platform::fromUtf16(c.box, 65001));
    }
}

TEST(EndOfRunMessage, NamesEachPartThatHasAKeywordInItsTurn) {
    const std::u16string failed = u"以下关键词查询失败，未加入列表，请重新查询：";
    const std::u16string unreadable = u"以下关键词含有无法识别的字符，未查询：";
    const std::u16string empty = u"以下关键词没有查到竞价词（若全都如此，请重新登录后再查）：";
    struct Case {
        research::RunReport report;
        std::u16string expected;
    };
    const Case cases[] = {
        {{}, u""},
        {{.failed = {"a", "b"}}, failed + u"\r\na\r\nb"},
        {{.unreadable = {u"❤爱心"}}, unreadable + u"\r\n❤爱心"},
        {{.withoutBidWords = {gbk("男装")}}, empty + u"\r\n男装"},
        {{.failed = {"a"}, .unreadable = {u"한국어", u"𠮷野家"}, .withoutBidWords = {"b", "c"}},
         failed + u"\r\na\r\n\r\n" + unreadable + u"\r\n한국어\r\n𠮷野家\r\n\r\n" + empty + u"\r\nb\r\nc"},
        {{.failed = {"a"}, .withoutBidWords = {"b"}}, failed + u"\r\na\r\n\r\n" + empty + u"\r\nb"},
        // The empty keyword is not named, and a part without a keyword to name is left out.
        {{.failed = {"", "a"}, .withoutBidWords = {""}}, failed + u"\r\na"},
        {{.withoutBidWords = {"", ""}}, u""},
        {{.withoutBidWords = {" "}}, empty + u"\r\n "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(research::endOfRunMessage(c.report), c.expected)
            << testing::PrintToString(platform::fromUtf16(c.expected, 65001));
    }
}

TEST(ReportDate, CountsBackOnTheCalendar) {
    struct Case {
        int item;
        year_month_day today;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2016y / March / 1, "2016-2-29"},   // leap day
        {1, 2017y / January / 1, "2016-12-30"},  // year end
        {2, 2017y / April / 19, "2017-4-12"},    // one day, seven back
        {0, 2017y / April / 10, "2017-4-9"},     // no leading zeros
        {0, 2015y / March / 1, "2015-2-28"},
        {2, 2024y / March / 3, "2024-2-25"},     // month end in a leap year
        {-1, 2017y / April / 19, ""},            // no item selected
        {3, 2017y / April / 19, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(research::reportDate(c.item, c.today), c.expected) << c.item;
}

TEST(ReportRequest, EncodesTheKeywordAsUtf8AndSendsTheFixedBody) {
    EXPECT_EQ(research::reportAddress("https://h:1", gbk("男装"), "2017-4-9"),
              "https://h:1/report/getRelatedBidwordList.htm?bidwordstr=%E7%94%B7%E8%A3%85&theDate=2017-4-9");
    EXPECT_EQ(research::reportAddress("https://h", "ab", "d"),
              "https://h/report/getRelatedBidwordList.htm?bidwordstr=%61%62&theDate=d");
    EXPECT_EQ(research::reportAddress("https://h", "", "d"), "https://h/report/getRelatedBidwordList.htm?bidwordstr=&theDate=d");
    EXPECT_EQ(research::reportBody("T1"),
              "sla=json&isAjaxRequest=true&token=T1&_referer=%2Ftools%2Finsight%2Fqueryresult%3Fkws%3D%25E7%"
              "2594%25B7%25E8%25A3%2585%26tab%3Dtabs-category%26start%3D%26end%3D");
}

TEST(ScaledFigure, ReadsTheLongestLeadingNumberAndScalesIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"523", "5.23"}, {"7", "0.07"},     {"100", "1"},      {"", "0"},         {"  292", "2.92"},
        {"150", "1.5"},  {"87", "0.87"},    {"12abc", "0.12"}, {"abc", "0"},      {"-5", "-0.05"},
        {"+5", "0.05"},  {"1e3", "10"},     {"1e", "0.01"},    {".5", "0.005"},   {"5.", "0.05"},
        {".", "0"},      {"0x10", "0"},     {"inf", "0"},      {"1234567890123456", "1.234567890123e+13"},
        {"3.14159265358979", "0.0314159265359"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(research::scaledFigure(text), expected) << text;
}

TEST(ScaledFigure, IgnoresTheUsersLocale) {
#ifdef _WIN32
    const char* const commaLocales[] = {"German_Germany.1252", "French_France.1252"};
    if (std::none_of(std::begin(commaLocales), std::end(commaLocales),
                     [](const char* name) { return std::setlocale(LC_ALL, name) != nullptr; })) {
        GTEST_SKIP() << "no locale with a decimal comma in this wine";
    }
#else
    // scripts/setup makes it.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "no locale de_DE.UTF-8";
#endif
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(research::scaledFigure("292"), "2.92");
    EXPECT_EQ(research::scaledFigure("2,5"), "0.02");
    std::setlocale(LC_ALL, "C");
}

std::string record(const char* word, const char* impression, const char* click, const char* ctr, const char* cvr,
                   const char* price, const char* competition) {
    return std::string("{\"word\":\"") + word + "\",\"impression\":\"" + impression + "\",\"click\":\"" + click +
           "\",\"ctr\":\"" + ctr + "\",\"cvr\":\"" + cvr + "\",\"avgPrice\":\"" + price + "\",\"competition\":\"" +
           competition + "\"}";
}

// The word as the platform means it. Inputs and outputs are written here in UTF-8 and compared in code
// page 936.
TEST(DecodeBidWord, ReadsTheJsonEscapesOfTheWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"手机壳\\/保护套", "手机壳/保护套"},
        {"12\\\"寸", "12\"寸"},
        {"C:\\\\路径", "C:\\路径"},
        {"连衣裙\\u0009夏季", "连衣裙 夏季"},
        {"T\\u6064\\/\\u77ed\\u8896", "T恤/短袖"},
        {"\\u6D4b\\u20AC", "测€"},  // either case of hexadecimal digits; € is 0x80 in code page 936
        {"a\\bb\\fc\\nd\\re\\tf", "a b c d e f"},
        {"\\u0000\\u001f\\u0020", "   "},
        {"a\tb\nc\rd\x1F", "a b c d "},  // raw control characters
        // A surrogate pair is one character (none that code page 936 holds); a lone surrogate is "?".
        {"\\uD83D\\uDE00!", "?!"},
        {"\\ud83d", "?"},
        {"\\ud83dx\\ude00", "?x?"},
        {"\\uD83D\\u0041", "?A"},
        {"\\uDE00\\uD83D", "??"},
        {"\\u2764爱心", "?爱心"},  // ❤ is no character of code page 936
        // Any other backslash stays, and what an escape gives is not read again.
        {"\\x\\u12\\u12G4\\U6064\\ a\\", "\\x\\u12\\u12G4\\U6064\\ a\\"},
        {"\\\\u6064", "\\u6064"},
        {"\\u005c/\\u005Cn", "\\/\\n"},
        {"", ""},
        // 乗 and 俓 end with the byte 0x5C, the backslash: read by characters, neither escapes what follows.
        {"乗n俓u6064乗\"", "乗n俓u6064乗\""},
    };
    for (const auto& [word, expected] : cases) {
        EXPECT_EQ(research::decodeBidWord(gbk(word)), gbk(expected)) << word;
    }
    // A raw NUL is a blank too, and a first byte without its second byte is no character.
    EXPECT_EQ(research::decodeBidWord(std::string("a\0b", 3)), "a b");
    EXPECT_EQ(research::decodeBidWord("\x81\t\x81"), "? ?");
    EXPECT_EQ(research::decodeBidWord("\x80\xFF"), "\x80\xFF");  // one-byte characters of code page 936
}

TEST(RowsFromAnswer, CleansTheSevenFieldsOfEachRecord) {
    const std::string answer = gbk("{\"result\":[" + record("<b>男装<\\/b>春款", "1200", "35", "292", "150", "87", "410") +
                                   "," + record("a<b>b</b>", "1", "2", "3", "", "x", "9") + "]}");
    EXPECT_THAT(research::rowsFromAnswer(answer),
                ElementsAre(ElementsAre("", gbk("男装春款"), "1200", "35", "2.92%", "1.5%", "0.87", "410"),
                            ElementsAre("", "ab</b>", "1", "2", "0.03%", "0%", "0", "9")));
}

// The word's escapes are read after its marks are removed; the figures stay as the answer has them.
TEST(RowsFromAnswer, ReadsTheWordsEscapesAndLeavesTheFigures) {
    const std::string answer =
        "{\"result\":[" + record("<b>T\\u6064<\\/b>\\/\\u77ed\\u8896", "1\\/2", "2", "3", "4", "5", "a\\tb") + "]}";
    EXPECT_THAT(research::rowsFromAnswer(answer),
                ElementsAre(ElementsAre("", gbk("T恤/短袖"), "1\\/2", "2", "0.03%", "0.04%", "0.05", "a\\tb")));
}

TEST(RowsFromAnswer, TakesTheJthMatchOfEachFieldOnItsOwn) {
    // The second record lacks its ctr: the first ctr serves row 1, and row 2 has none.
    const std::string answer = "\"word\":\"a\",\"ctr\":\"100\",\"WORD\":\"b\",\"CTR\":\"200\"";
    const auto rows = research::rowsFromAnswer(answer);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "a");
    EXPECT_EQ(rows[0][4], "1%");
    // The search ignores case but the prefix removal does not, so the cell keeps the key.
    EXPECT_EQ(rows[1][1], "WORD\":\"b");
    EXPECT_EQ(rows[1][4], "0%");
}

// The lazy search for the long word's end takes a million steps; the other rows keep their words too.
TEST(RowsFromAnswer, ALongFieldIsReadWhole) {
    const std::string longWord(1'000'000, 'x');
    const std::string answer = "{\"result\":[" + record("a", "1", "2", "3", "4", "5", "6") + "," +
                               record(longWord.c_str(), "7", "8", "9", "10", "11", "12") + "," +
                               record("c", "13", "14", "15", "16", "17", "18") + "]}";
    EXPECT_THAT(research::rowsFromAnswer(answer),
                ElementsAre(ElementsAre("", "a", "1", "2", "0.03%", "0.04%", "0.05", "6"),
                            ElementsAre("", longWord, "7", "8", "0.09%", "0.1%", "0.11", "12"),
                            ElementsAre("", "c", "13", "14", "0.15%", "0.16%", "0.17", "18")));
}

// An escaped NUL in the raw answer ends a figure there, and is a blank in a word; the rest of the row
// and the rows around it are as sent.
TEST(RowsFromAnswer, AFigureEndsAtItsFirstNulAWordHasABlankThere) {
    const std::string raw = "{\"result\":[" + record("a", "1", "2", "3", "4", "5", "6") + "," +
                            record("%E7%94%B7%00tail", "7%00x", "8", "9%0012", "10", "11", "%0012") + "," +
                            record("c", "13", "14", "15", "16", "17", "18") + "]}";
    EXPECT_THAT(research::rowsFromAnswer(web::urlDecode(raw, true)),
                ElementsAre(ElementsAre("", "a", "1", "2", "0.03%", "0.04%", "0.05", "6"),
                            ElementsAre("", gbk("男 tail"), "7", "8", "0.09%", "0.1%", "0.11", ""),
                            ElementsAre("", "c", "13", "14", "0.15%", "0.16%", "0.17", "18")));
}

TEST(RowsFromAnswer, AnAnswerWithoutBidWordsGivesNoRows) {
    EXPECT_TRUE(research::rowsFromAnswer("").empty());
    EXPECT_TRUE(research::rowsFromAnswer("{\"error\":\"invalid token\"}").empty());
}

}  // namespace
