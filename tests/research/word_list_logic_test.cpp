// The decisions of the word-list passes, apart from any control: the index of kept keywords, the
// de-duplication and the delete words.

#include "research/word_list_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/gbk_literal.h"
#include "research/line_blanks.h"
#include "web/text.h"

namespace {

using platform::gbk;
using testing::ElementsAre;

TEST(SeenKeywordIndex, AnswersAsTextPositionDoes) {
    // Short texts over an alphabet of one-byte characters, line breaks and first bytes of two-byte
    // characters, so that every kind of border occurs often.
    const char alphabet[] = {'a', 'b', 'A', '\r', '\n', '\x81', '\xC4', '\xE3', 'a', '\xB0'};
    std::mt19937 random(20240501);
    auto randomText = [&](int maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        for (char& ch : text) ch = alphabet[random() % sizeof alphabet];
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        research::SeenKeywordIndex index;
        EXPECT_FALSE(index.contains(""));
        const int lines = 1 + static_cast<int>(random() % 8);
        for (int l = 0; l < lines; ++l) index.addLine(randomText(6));
        for (int q = 0; q < 60; ++q) {
            const std::string k = randomText(5);
            ASSERT_EQ(index.contains(k), web::textPosition(index.text(), k) != -1)
                << testing::PrintToString(index.text()) << " " << testing::PrintToString(k);
        }
        // Every substring of the text, aligned or not.
        const std::string& text = index.text();
        for (size_t from = 0; from < text.size(); ++from) {
            for (size_t n = 1; from + n <= text.size() && n <= 6; ++n) {
                const std::string k = text.substr(from, n);
                ASSERT_EQ(index.contains(k), web::textPosition(text, k) != -1)
                    << testing::PrintToString(text) << " " << testing::PrintToString(k);
            }
        }
    }
}

TEST(DecideDedupe, ReportsEveryRowAsTheStatusCountsIt) {
    std::vector<std::pair<int, int>> seen;
    const research::DedupeDecision d = research::decideDedupe(
        std::vector<std::string_view>{"a", "b", "a", "ab", "c", "b"}, [&](int rowsLeft, int removed) { seen.emplace_back(rowsLeft, removed); });
    EXPECT_THAT(d.removedRows, ElementsAre(2, 5));
    EXPECT_EQ(d.seenKeywords, "a\r\nb\r\nab\r\nc\r\n");
    EXPECT_THAT(seen, ElementsAre(std::pair(6, 0), std::pair(6, 0), std::pair(5, 1), std::pair(5, 1),
                                  std::pair(5, 1), std::pair(4, 2)));
    EXPECT_EQ(research::dedupeStatusText(4, 2), gbk("提示:共4/去除2"));
    EXPECT_EQ(research::filterStatusText(588, 2), gbk("筛选完毕:共588/去除2"));
}

TEST(DeleteWordsOf, DropsEndBlanksAndSkipsTheLinesLeftEmpty) {
    struct Case {
        const char* box;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"a\r\n\r\nb", {"a", "b"}},
        {"\r\na\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\n", {"a"}},
        {"\r\n\r\n\r\n", {}},
        {"", {}},
        {" \r\n a \r\n\t", {"a"}},
        {" 2024 \r\n\xA1\xA1\t\xA1\xA1\r\n\xA1\xA1" "a b\xA1\xA1", {"2024", "a b"}},  // A1A1: U+3000
        {"\xC4\xE3\r\n\r\nb\r", {"\xC4\xE3", "b\r"}},  // a lone CR is no line break, nor a blank
    };
    for (const Case& c : cases) {
        EXPECT_EQ(research::deleteWordsOf(c.box), c.words) << testing::PrintToString(std::string(c.box));
    }
}

// Read by characters: a second byte 0xA1 followed by a first byte 0xA1 is no ideographic space, and
// neither is a character whose second byte is 0x20 or 0x09 (no such character exists, but the walk
// must not read one as a blank).
TEST(WithoutEndBlanks, ReadsTheLineByCharacters) {
    struct Case {
        std::string_view line;
        std::string_view kept;
    };
    const Case cases[] = {
        {"", ""},
        {" ", ""},
        {"\t \xA1\xA1 ", ""},
        {" a b ", "a b"},
        {"\xA1\xA1\xC4\xE3\xA1\xA1", "\xC4\xE3"},
        {"\xC2\xA1\xA1\xA1", "\xC2\xA1"},              // 隆 then U+3000
        {"\xC2\xA1\xA1", "\xC2\xA1\xA1"},              // 隆 then a lone first byte
        {"\xA1\xA1\xA1\xA2\xA1\xA1", "\xA1\xA2"},     // U+3000 、 U+3000
        {"a\xA1\xA1\xA1", "a\xA1\xA1\xA1"},            // the lone first byte at the end is no blank
        {"\xB0 \xB0\t", "\xB0 \xB0\t"},                // 0xB0 takes the blank after it
        {"\r a\r", "\r a\r"},                           // CR is no blank
    };
    for (const Case& c : cases) {
        EXPECT_EQ(research::withoutEndBlanks(c.line), c.kept) << testing::PrintToString(std::string(c.line));
    }
    EXPECT_EQ(research::withoutEndBlanks(std::u16string_view(u"\u3000\t 男装 春款 \u3000")), u"男装 春款");
    EXPECT_EQ(research::withoutEndBlanks(std::u16string_view(u" \u3000\t")), u"");
}

TEST(HoldsDeleteWord, SearchesCaseSensitiveSubstrings) {
    EXPECT_TRUE(research::holdsDeleteWord("abc", {"x", "bc"}));
    EXPECT_FALSE(research::holdsDeleteWord("abc", {"B", "abcd"}));
    EXPECT_TRUE(research::holdsDeleteWord("abc", {""}));
    EXPECT_FALSE(research::holdsDeleteWord("", {""}));
    EXPECT_FALSE(research::holdsDeleteWord("abc", {}));
    EXPECT_FALSE(research::holdsDeleteWord("\xC4\xE3\xBA\xC3", {"\xE3\xBA"}));  // across two characters
}

}  // namespace
