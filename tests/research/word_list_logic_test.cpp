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
}

TEST(DeleteWordsOf, SkipsEmptyLinesAndKeepsTheOthersExactly) {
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
        {" \r\n a \r\n\t", {" ", " a ", "\t"}},
        {"\xC4\xE3\r\n\r\nb\r", {"\xC4\xE3", "b\r"}},  // a lone CR is no line break
    };
    for (const Case& c : cases) {
        EXPECT_EQ(research::deleteWordsOf(c.box), c.words) << testing::PrintToString(std::string(c.box));
    }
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
