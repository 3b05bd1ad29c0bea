// The decisions of the seller's list actions: which figure a cell holds, the order of a sort in each
// column kind and direction, the text of a copy and the two questions.

#include "research/list_actions_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gbk_literal.h"

namespace {

using platform::gbk;
using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(CellNumber, ReadsFiguresAndPercentagesAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"1234", 1234},   {"0.35", 0.35},   {"12.5%", 12.5}, {" 7 ", 7},   {"-3", -3},     {"+4", 4},
        {"3.25 %", 3.25}, {"100%", 100},    {"", {}},        {" ", {}},    {"%", {}},      {"-", {}},
        {".", {}},        {"0.1.2", {}},    {"1e3", {}},     {"inf", {}},  {"nan", {}},    {"0x10", {}},
        {"12a", {}},      {"1,000", {}},    {"5%%", {}},     {"--1", {}},  {"abc", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(research::cellNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(research::cellNumber(gbk("高")), std::nullopt);
}

TEST(SortedOrder, NumbersByValueWithTheRestAfterThemInBothDirectionsAndTiesInPlace) {
    // Rows 1 and 4 tie, as do 3 and 6; rows 2 and 5 are no numbers.
    const std::vector<std::string_view> texts = {"10", "2", "", "3.5%", "2", "-", "3.5", "100"};
    EXPECT_THAT(research::sortedOrder(texts, research::SortKind::Number, true),
                ElementsAre(1, 4, 3, 6, 0, 7, 2, 5));
    EXPECT_THAT(research::sortedOrder(texts, research::SortKind::Number, false),
                ElementsAre(7, 0, 3, 6, 1, 4, 2, 5));
    EXPECT_TRUE(research::sortedOrder({}, research::SortKind::Number, true).empty());
}

TEST(SortedOrder, KeywordsInPinyinOrderWithTiesInPlace) {
    const std::string che = gbk("车"), a = gbk("阿"), bo = gbk("波"), lian = gbk("连衣裙"), nan = gbk("男装");
    const std::vector<std::string_view> texts = {nan, che, a, lian, bo, a};
    EXPECT_THAT(research::sortedOrder(texts, research::SortKind::Text, true), ElementsAre(2, 5, 4, 1, 3, 0));
    EXPECT_THAT(research::sortedOrder(texts, research::SortKind::Text, false), ElementsAre(0, 3, 1, 4, 2, 5));
}

// The texts are converted together: a NUL inside a word, a lead byte cut off at a word's end or an
// empty word must not shift the next word's key onto another row.
TEST(SortedOrder, EveryKeywordKeepsItsOwnKeyWhateverItsBytes) {
    const std::string che = gbk("车"), a = gbk("阿"), bo = gbk("波");
    const std::string withNul = bo + std::string("\0x", 2) + a;
    const std::string cutLead = che + "\xB3";  // a lead byte with no byte after it
    const std::vector<std::string_view> texts = {cutLead, withNul, "", che, a};
    EXPECT_THAT(research::sortedOrder(texts, research::SortKind::Text, true), ElementsAre(2, 4, 1, 3, 0));
}

TEST(SortedOrder, ColumnKinds) {
    EXPECT_EQ(research::sortKindOf(1), research::SortKind::Text);
    for (int column : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(research::sortKindOf(column), research::SortKind::Number);
}

TEST(CopiedText, TabsBetweenCellsCrLfAfterEachRowAndNoBreakInsideACell) {
    const std::vector<platform::ListRow> rows = {{"1", gbk("连衣裙"), "35%"}, {"2", "a\tb\r\nc", ""}};
    EXPECT_EQ(research::copiedText(rows), "1\t" + gbk("连衣裙") + "\t35%\r\n2\ta b  c\t\r\n");
    EXPECT_EQ(research::copiedText({}), "");
}

TEST(Questions, NameTheRowCount) {
    EXPECT_EQ(research::deleteQuestion(3), gbk("确定删除所选的 3 行吗？"));
    EXPECT_EQ(research::clearQuestion(120), gbk("确定清空列表中的全部 120 行吗？"));
}

}  // namespace
