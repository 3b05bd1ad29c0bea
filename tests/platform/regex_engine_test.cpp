#include "platform/regex_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Spans = std::vector<std::pair<int, int>>;

struct Case {
    const char* name;
    std::u16string pattern;
    std::u16string subject;
    platform::RegexOptions options;
    bool global;
    Spans expected;  // whole matches as [start, end) in UTF-16 units
};

const Case kCases[] = {
    {"EmptyMatchesStepOneCharacter", u"x*", u"abc", {}, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"MatchAfterEmptyMatch", u"b*", u"abc", {}, true, {{0, 0}, {1, 2}, {2, 2}, {3, 3}}},
    {"EmptyMatchStepsOverSurrogatePair", u"", u"a\U0001F600b", {}, true, {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
    {"DotTakesSurrogatePairWhole", u".", u"\U0001F600", {}, true, {{0, 2}}},
    {"LoneSurrogateDoesNotStopTheRun",
     u"a",
     u"\xD800"
     u"a",
     {},
     true,
     {{1, 2}}},
    {"NoOverlap", u"aa", u"aaaaa", {}, true, {{0, 2}, {2, 4}}},
    {"FirstOnlyWithoutGlobal", u"a", u"aaa", {}, false, {{0, 1}}},
    {"DotMatchesCarriageReturn", u"a.b", u"a\rb", {}, true, {{0, 3}}},
    {"DotStopsAtLineFeed", u"a.b", u"a\nb", {}, true, {}},
    {"LazyStaysOnItsLine", u"a.+?b", u"ab\naxb", {}, true, {{3, 6}}},
    {"CaretAtLineStartInMultiline", u"^b", u"a\nb", {.multiline = true}, true, {{2, 3}}},
    {"CaretAtTextStartOnly", u"^b", u"a\nb", {}, true, {}},
    {"DollarBeforeLineFeedInMultiline", u"a$", u"a\nb", {.multiline = true}, true, {{0, 1}}},
    {"DollarAtVeryEndOnly", u"a$", u"a\n", {}, true, {}},
    {"CarriageReturnEndsALine", u"a$", u"a\rb", {.multiline = true}, true, {{0, 1}}},
    {"LineOfItsOwnBetweenCrLfs", u"^b$", u"a\r\nb\r\nc", {.multiline = true}, true, {{3, 4}}},
    {"EmptyLineBetweenCrAndLf", u"^$", u"a\r\nb", {.multiline = true}, true, {{2, 2}}},
    {"CaretAfterFinalLineFeed", u"^", u"a\n", {.multiline = true}, true, {{0, 0}, {2, 2}}},
    {"CrIsNoLineEndWithoutMultiline", u"a$", u"a\rb", {}, true, {}},
    {"CaretInClassNegates", u"[^\n]+", u"ab\ncd", {.multiline = true}, true, {{0, 2}, {3, 5}}},
    {"DollarInClassIsItself", u"[$^]", u"a$^", {.multiline = true}, true, {{1, 2}, {2, 3}}},
    {"BracketInClassIsItself", u"[[:alpha:]]", u"x:]", {}, true, {{1, 3}}},
    {"WordIsAsciiOnly", u"\\w+", u"ab\u4E2Dc_1", {}, true, {{0, 2}, {3, 6}}},
    {"LeadingHyphenIsLiteral", u"[-\\w]+", u"utf-8;", {}, true, {{0, 5}}},
    {"NegatedWordClass", u"[^\\w]", u"a=b", {}, true, {{1, 2}}},
    {"CaseSensitiveByDefault", u"ABC", u"xabc", {}, true, {}},
    {"Caseless", u"ABC", u"xabc", {.caseless = true}, true, {{1, 4}}},
    {"LazyQuantifier", u"a.*?b", u"aXbYb", {}, true, {{0, 3}}},
    {"UnicodeEscape", u"\\u4e2d", u"\u6587\u4E2D", {}, true, {{1, 2}}},
    {"EmptyClassMatchesNothing", u"a[]", u"a", {}, true, {}},
    {"NegatedEmptyClassMatchesAnything", u"[^]", u"\n", {}, true, {{0, 1}}},
    {"UnknownEscapeIsTheLetter", u"\\q", u"q", {}, true, {{0, 1}}},
    {"VIsTheVerticalTab", u"\\v", u"\n\r\f\vv", {}, true, {{3, 4}}},
    {"VIsTheVerticalTabInAClass", u"[\\v]", u"\n\vv", {}, true, {{1, 2}}},
    {"EscapedAIsTheLetter", u"\\a\\A", u"\aaA", {}, true, {{1, 3}}},
    {"EscapedEIsTheLetter", u"\\e", u"\x1B" u"e", {}, true, {{1, 2}}},
    {"EscapedHIsTheLetter", u"\\h\\H", u"\t hH", {}, true, {{2, 4}}},
    {"EscapedZAndGAreLetters", u"\\G\\z\\Z", u"aGzZ", {}, true, {{1, 4}}},
    {"EscapedKRNXAreLetters", u"a\\Kb\\R\\N\\X", u"aKbRNX", {}, true, {{0, 6}}},
    {"EscapedQEAreLetters", u"\\Q.\\E", u"Q.E", {}, true, {{0, 3}}},
    {"EscapedPIsTheLetter", u"\\p\\P", u"pP", {}, true, {{0, 2}}},
    {"EscapedCapitalCIsTheLetter", u"\\C", u"C", {}, true, {{0, 1}}},
    {"EscapedGKOAreLetters", u"\\g\\k\\o", u"gko", {}, true, {{0, 3}}},
    {"EscapedLetterInAClass", u"[\\e\\h]+", u"\x1B\the", {}, true, {{2, 4}}},
    {"ControlLetter", u"\\cJ\\cj", u"\n\n", {}, true, {{0, 2}}},
    {"HexEscapes", u"\\x41\\u0042\\xg", u"ABxg", {}, true, {{0, 4}}},
    {"EscapedPunctuationIsItself", u"\\.\\[\\$", u"a.[$", {.multiline = true}, true, {{1, 4}}},
    {"NulInSubject", u"b", std::u16string(u"a\0b", 3), {}, true, {{2, 3}}},
};

class RegexCases : public testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(RegexCases, FindsTheExpectedMatches) {
    const auto& [c, jit] = GetParam();
    platform::RegexOptions options = c.options;
    options.jit = jit;
    auto regex = platform::Regex::compile(c.pattern, options);
    ASSERT_TRUE(regex);
    if (!jit) {
        EXPECT_FALSE(regex->usesJit());
    }
    auto matches = regex->find(c.subject, c.global);
    ASSERT_TRUE(matches);
    Spans found;
    for (int i = 0; i < matches->count(); ++i)
        found.emplace_back(matches->span(i, 0).start, matches->span(i, 0).end);
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(All, RegexCases, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Jit" : "_Interpreter");
                         });

TEST(Regex, UsesTheJitWhereAvailable) {
    auto regex = platform::Regex::compile(u"a+");
    ASSERT_TRUE(regex);
    EXPECT_TRUE(regex->usesJit());
}

TEST(Regex, RejectsMalformedPatterns) {
    for (const char16_t* pattern : {u"a(b", u"a)b", u"[a", u"*a", u"a{2,1}"}) {
        EXPECT_FALSE(platform::Regex::compile(pattern)) << std::u16string_view(pattern).size();
    }
}

TEST(Regex, RefusesEscapesTheDialectCannotRead) {
    for (const char16_t* pattern : {u"\\", u"a\\", u"\\c", u"\\c1", u"[\\c_]", u"[\\B]", u"\\1", u"(a)\\2"}) {
        for (bool multiline : {false, true}) {
            EXPECT_FALSE(platform::Regex::compile(pattern, {.multiline = multiline}))
                << std::u16string_view(pattern).size() << multiline;
        }
    }
}

TEST(Regex, GroupsThatTookNoPartAreUnset) {
    auto regex = platform::Regex::compile(u"(a)|(b)");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->groupCount(), 2);
    auto matches = regex->find(u"ba", true);
    ASSERT_TRUE(matches);
    ASSERT_EQ(matches->count(), 2);
    EXPECT_FALSE(matches->span(0, 1).matched());
    EXPECT_EQ(matches->span(0, 2).in(u"ba"), u"b");
    EXPECT_EQ(matches->span(1, 1).in(u"ba"), u"a");
    EXPECT_FALSE(matches->span(1, 2).matched());
    EXPECT_EQ(matches->span(1, 2).in(u"ba"), u"");
}

std::vector<std::pair<int, int>> spansOf(const platform::RegexMatches& matches) {
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < matches.count(); ++i) spans.emplace_back(matches.span(i, 0).start, matches.span(i, 0).end);
    return spans;
}

// A runaway try stands in the list as an unfinished match; the matches on either side stay.
TEST(Regex, RunawayTryKeepsItsPlaceAndTheRunGoesOn) {
    const std::u16string subject = u"x" + std::u16string(40, u'a') + u"?x";
    for (bool jit : {true, false}) {
        auto regex = platform::Regex::compile(u"x|(?<=x)(a+)+!", {.jit = jit});
        ASSERT_TRUE(regex);
        auto matches = regex->find(subject, true);
        ASSERT_TRUE(matches) << jit;
        EXPECT_EQ(spansOf(*matches), (Spans{{0, 1}, {-1, -1}, {42, 43}})) << jit;
        EXPECT_FALSE(matches->span(1, 1).matched());
    }
}

TEST(Regex, RunEndsAfterManyUnfinishedTries) {
    const std::u16string subject = std::u16string(80, u'a') + u"!";
    for (bool jit : {true, false}) {
        auto regex = platform::Regex::compile(u"(a+)+$", {.jit = jit});
        ASSERT_TRUE(regex);
        auto all = regex->find(subject, true);
        ASSERT_TRUE(all) << jit;
        EXPECT_EQ(spansOf(*all), Spans(platform::Regex::kMaxUnfinished, {-1, -1})) << jit;
        auto first = regex->find(subject, false);
        ASSERT_TRUE(first) << jit;
        EXPECT_EQ(spansOf(*first), (Spans{{-1, -1}})) << jit;
    }
}

// The steps of a linear pattern grow with the subject; a long field is no runaway.
TEST(Regex, LongLinearMatchIsFound) {
    const std::u16string longWord(1'000'000, u'x');
    const std::u16string subject = u"{\"word\":\"a\",\"word\":\"" + longWord + u"\",\"word\":\"b\",}";
    for (bool jit : {true, false}) {
        auto regex = platform::Regex::compile(u"word\":\".*?\",", {.caseless = true, .multiline = true, .jit = jit});
        ASSERT_TRUE(regex);
        auto matches = regex->find(subject, true);
        ASSERT_TRUE(matches) << jit;
        EXPECT_EQ(spansOf(*matches), (Spans{{2, 12}, {13, 1'000'022}, {1'000'023, 1'000'033}}))
            << jit;
    }
}

TEST(Regex, DeepRunOutgrowsTheFirstJitStack) {
    std::u16string subject(20'000, u'a');
    subject += u"c";
    for (bool jit : {true, false}) {
        auto regex = platform::Regex::compile(u"(a|b)*c", {.jit = jit});
        ASSERT_TRUE(regex);
        auto matches = regex->find(subject, true);
        ASSERT_TRUE(matches) << jit;
        ASSERT_EQ(matches->count(), 1);
        EXPECT_EQ(matches->span(0, 0).end, 20'001);
        EXPECT_EQ(matches->span(0, 1).start, 19'999);
    }
}

TEST(Regex, MovedFromRegexLeavesTheNewOwnerWorking) {
    auto regex = platform::Regex::compile(u"b");
    ASSERT_TRUE(regex);
    platform::Regex moved = std::move(*regex);
    auto matches = moved.find(u"abc", true);
    ASSERT_TRUE(matches);
    EXPECT_EQ(matches->count(), 1);
}

}  // namespace
