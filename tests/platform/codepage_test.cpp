/*
 * Tests the conversions between byte strings in numbered code pages and UTF-16. toUtf16 and
 * fromUtf16 run over case tables, fromUtf16Exact gives no bytes when anything would be lost,
 * charsetToGbk reads bytes under a charset name and writes code page 936, and convertText must
 * match the way through UTF-16. The cases pin down the edges: cut-short or invalid input becomes
 * "?" in 936 and U+FFFD in 65001, NUL bytes stay, code page 0 reads as 936, and the unknown page
 * 123456 gives an empty result or nullopt. Further tests convert long texts and convert on eight
 * threads at once.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// One row of the toUtf16 table: the label printed on failure, the input bytes, the code page
// number and the UTF-16 text expected.
struct ToWideCase {
    const char* label;
    std::string bytes;
    int codePage;
    std::u16string expected;
};

class ToUtf16Test : public ::testing::TestWithParam<ToWideCase> {};

TEST_P(ToUtf16Test, Converts) {
    const ToWideCase& c = GetParam();
    EXPECT_EQ(platform::toUtf16(c.bytes, c.codePage), c.expected) << c.label;
}

// Parameter names must be plain identifiers, so each case is named "case" plus its index; the
// label in the failure message tells which case it is. In 936, 0x81 0x30 is read as one bad pair
// giving a single "?", so only "z" survives. A 936 lead byte before a NUL yields "?" and keeps the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToUtf16Test,
    ::testing::Values(ToWideCase{"empty", "", 936, u""},
                      ToWideCase{"GBK", "\xC4\xE3\xBA\xC3", 936, u"你好"},
                      ToWideCase{"ANSI is GBK", "\xC4\xE3", 0, u"你"},
                      ToWideCase{"euro at 0x80", "\x80", 936, u"€"},
                      ToWideCase{"UTF-8", "你好", 65001, u"你好"},
                      ToWideCase{"UTF-8 beyond the BMP", "😀", 65001, u"😀"},
                      ToWideCase{"NUL kept", "a\0b"s, 936, u"a\0b"s},
                      ToWideCase{"0xFF is a private-use character", "a\xFF" "b", 936, u"a\uF8F5b"},
                      ToWideCase{"GBK cut short", "a\xC4", 936, u"a?"},
                      ToWideCase{"GBK lead takes the byte after it", "\x81\x30z", 936, u"?z"},
                      ToWideCase{"GBK lead before NUL keeps the NUL", "\x81\0z"s, 936, u"?\0z"s},
                      ToWideCase{"bad UTF-8 byte replaced", "a\xFF" "b", 65001, u"a\uFFFDb"},
                      ToWideCase{"UTF-8 cut short is one character", "a\xE4\xB8", 65001, u"a\uFFFD"},
                      ToWideCase{"UTF-8 surrogate encoding rejected", "\xED\xA0\x80z", 65001,
                                 u"\uFFFD\uFFFDz"},
                      ToWideCase{"UTF-8 overlong", "\xC0\x80\xE0\x80\x80", 65001, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      ToWideCase{"UTF-8 past U+10FFFF", "\xF4\x90\x80\x80", 65001, u"\uFFFD\uFFFD\uFFFD"},
                      ToWideCase{"UTF-8 cut short before ASCII", "\xF0\x9F\x98z", 65001, u"\uFFFDz"},
                      ToWideCase{"other Windows code page", "\xE9", 1252, u"é"},
                      ToWideCase{"code page iconv lacks", "abc", 123456, u""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// One row of the fromUtf16 table, the same fields in the other direction.
struct FromWideCase {
    const char* label;
    std::u16string text;
    int codePage;
    std::string expected;
};

class FromUtf16Test : public ::testing::TestWithParam<FromWideCase> {};

TEST_P(FromUtf16Test, Converts) {
    const FromWideCase& c = GetParam();
    EXPECT_EQ(platform::fromUtf16(c.text, c.codePage), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromUtf16Test,
    ::testing::Values(FromWideCase{"empty", u"", 936, ""},
                      FromWideCase{"GBK", u"你好", 936, "\xC4\xE3\xBA\xC3"},
                      FromWideCase{"ANSI is GBK", u"你", 0, "\xC4\xE3"},
                      FromWideCase{"euro", u"€", 936, "\x80"},
                      FromWideCase{"UTF-8", u"你好", 65001, "你好"},
                      FromWideCase{"UTF-8 beyond the BMP", u"😀", 65001, "😀"},
                      FromWideCase{"NUL kept", u"a\0b"s, 936, "a\0b"s},
                      FromWideCase{"no GBK form", u"a\u0E01b", 936, "a?b"},
                      FromWideCase{"surrogate pair without GBK form, one ? per unit", u"a😀b", 936, "a??b"},
                      FromWideCase{"lone high surrogate", u"a\xD800" u"b", 936, "a?b"},
                      FromWideCase{"lone low surrogate", u"a\xDC00" u"b", 65001, "a\xEF\xBF\xBD" "b"},
                      FromWideCase{"high surrogate at the end", u"a\xD800", 65001, "a\xEF\xBF\xBD"},
                      FromWideCase{"U+F8F5 is the byte 0xFF", u"\xF8F5", 936, "\xFF"},
                      FromWideCase{"unmappable and replacement character", u"\uFFFD\uAC00", 936, "??"},
                      FromWideCase{"code page iconv lacks", u"abc", 123456, ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The exact conversion gives the bytes only when they read back as the text; a keyword the seller
// typed is never sent as another word.
TEST(FromUtf16Exact, GivesBytesOnlyWhenNothingIsLost) {
    // expected is nullopt when any character would be replaced; otherwise it holds the exact
    // bytes.
    struct Case {
        const char* label;
        std::u16string text;
        int codePage;
        std::optional<std::string> expected;
    };
    // "a?" must come back as it is: a question mark typed by the seller is kept, while U+FFFD or
    // an unmappable character gives nullopt rather than a "?".
    const Case cases[] = {
        {"empty", u"", 936, ""},
        {"GBK", u"男装 春款", 936, "\xC4\xD0\xD7\xB0 \xB4\xBA\xBF\xEE"},
        {"a question mark of its own", u"a?", 936, "a?"},
        {"euro at 0x80", u"€", 936, "\x80"},
        {"U+F8F5 is the byte 0xFF", u"\xF8F5", 936, "\xFF"},
        {"UTF-8 holds every character", u"❤한😀", 65001, "❤한😀"},
        {"no GBK form", u"❤爱心", 936, std::nullopt},
        {"Hangul", u"한국어", 936, std::nullopt},
        {"beyond the BMP", u"𠮷野家", 936, std::nullopt},
        {"lone surrogate", u"a\xD800", 936, std::nullopt},
        {"lone surrogate in UTF-8", u"a\xDC00", 65001, std::nullopt},
        {"replacement character", u"\uFFFD", 936, std::nullopt},
        {"code page iconv lacks", u"abc", 123456, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::fromUtf16Exact(c.text, c.codePage), c.expected) << c.label;
    }
}

// The input is 100000 repeats of four bytes (400000 bytes) plus a trailing lone lead byte 0x81.
// That byte reads as "?", which converts back to the byte "?", hence the substr and appended "?".
TEST(CodePage, LongTextsConvertWhole) {
    std::string gbk;
    std::u16string wide;
    for (int i = 0; i < 100000; ++i) {
        gbk += "\xC4\xE3" "a\x80";
        wide += u"你a€";
    }
    gbk += "\x81";
    wide += u"?";
    EXPECT_EQ(platform::toUtf16(gbk, 936), wide);
    EXPECT_EQ(platform::fromUtf16(wide, 936), gbk.substr(0, gbk.size() - 1) + "?");
    // A UTF-8 round trip of the same long text must give the text back whole.
    const std::string utf8 = platform::fromUtf16(wide, 65001);
    EXPECT_EQ(platform::toUtf16(utf8, 65001), wide);
}

TEST(CharsetToGbk, ConvertsNamedCharsets) {
    EXPECT_EQ(platform::charsetToGbk("你好", "utf-8"), "\xC4\xE3\xBA\xC3");
    EXPECT_EQ(platform::charsetToGbk("\xA4\xA4", "big5"), "\xD6\xD0");  // 中
    EXPECT_EQ(platform::charsetToGbk("\xC4\xE3", "GBK"), "\xC4\xE3");
    EXPECT_EQ(platform::charsetToGbk("a\xE9", "iso-8859-1"), "a\xA8\xA6");  // é
    EXPECT_EQ(platform::charsetToGbk("", "utf-8"), "");
    EXPECT_EQ(platform::charsetToGbk("a😀\xFF", "utf-8"), "a???");
}

TEST(CharsetToGbk, EveryNameOfGb2312AndGbkIsCodePage936) {
    // These bytes are valid in 936 but not in plain GB2312, so any of these names read more
    // narrowly than 936 would change them.
    const std::string gbkOnly = "\x81\x40\x80\xC4\xE3";  // 丂, the euro sign, 你
    for (const char* name :
         {"gb2312", "GB2312", "gbk", "GBK", "Gbk", "cp936", "CP936", "x-gbk", "X-GBK", "csGB2312"})
        EXPECT_EQ(platform::charsetToGbk(gbkOnly, name), gbkOnly) << name;
}

TEST(CharsetToGbk, Gb18030IsReadAsItself) {
    // GB18030 is read as itself: its euro sign A2 E3 is 936's 0x80, a character 936 lacks is "?".
    EXPECT_EQ(platform::charsetToGbk("\x81\x40\xA2\xE3", "GB18030"), "\x81\x40\x80");
    // A four-byte GB18030 sequence decodes to one character that 936 lacks, giving a single "?".
    EXPECT_EQ(platform::charsetToGbk("\x81\x30\x81\x30", "gb18030"), "?");  // U+0080, not in 936
}

TEST(CharsetToGbk, UnknownNamesGiveNothing) {
    EXPECT_EQ(platform::charsetToGbk("abc", "no-such-charset"), std::nullopt);
    EXPECT_EQ(platform::charsetToGbk("", "no-such-charset"), std::nullopt);
    EXPECT_EQ(platform::charsetToGbk("abc", ""), std::nullopt);
    // A name with an embedded NUL fails; it is not cut at the NUL down to "utf-8".
    EXPECT_EQ(platform::charsetToGbk("abc", "utf-8\0x"s), std::nullopt);
    // A failed name leaves the known ones working.
    EXPECT_EQ(platform::charsetToGbk("a", "utf-8"), "a");
}

// Builds 64 samples of growing length, then eight threads each run 300 rounds of five conversions.
// Failures go into an atomic counter that every thread increments.
TEST(CodePage, ConvertsOnManyThreadsAtOnce) {
    struct Sample {
        std::string gbk;
        std::u16string wide;
        std::string utf8;
    };
    std::vector<Sample> samples;
    for (int n = 1; n <= 64; ++n) {
        Sample s;
        for (int i = 0; i < n; ++i) {
            // A nonzero i % 3 adds 你; each third step adds "x" and the euro sign, so every sample
            // mixes one-byte and two-byte 936 characters.
            s.gbk += i % 3 ? "\xC4\xE3" : "x\x80";
            s.wide += i % 3 ? u"你" : u"x€";
        }
        // The UTF-8 form is computed once on this thread, before the threads start, so the threads
        // only read the samples.
        s.utf8 = platform::fromUtf16(s.wide, 65001);
        samples.push_back(s);
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                // Offsetting by t puts each thread on a different sample in the same round. For
                // example, in round 5, thread 2 takes sample 7.
                const Sample& s = samples[static_cast<size_t>(round + t) % samples.size()];
                if (platform::toUtf16(s.gbk, 936) != s.wide) ++failures;
                if (platform::fromUtf16(s.wide, 936) != s.gbk) ++failures;
                if (platform::toUtf16(s.utf8, 65001) != s.wide) ++failures;
                if (platform::charsetToGbk(s.utf8, "utf-8") != s.gbk) ++failures;
                // A trailing lone lead byte adds one "?" to the expected text, so the cut-short
                // path also runs concurrently.
                if (platform::toUtf16(s.gbk + "\xC4", 936) != s.wide + u"?") ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace

namespace {

// The one-step conversion gives what the way through UTF-16 gives, malformed input included.
TEST(ConvertText, AgreesWithTheWayThroughUtf16) {
    // Valid, cut-short, overlong, surrogate-encoding, NUL-bearing and GBK-as-UTF-8 inputs, so the
    // malformed paths of both directions are compared too.
    const std::string inputs[] = {
        "",
        "abc",
        "\xE7\x94\xB7\xE8\xA3\x85",          // 男装
        "\xE7\x94",                          // cut short
        "\xFF\xFE" "a",                      // not UTF-8 at all
        "\xED\xA0\x80" "x",                  // an encoded surrogate
        "\xE0\x80\x80",                      // overlong
        "\xF0\x9F\x98\x80" "z",              // a character GBK lacks, beyond U+FFFF
        "\xEA\xB0\x80",                      // Hangul
        "a\0b",
        "\xC4\xE3\xBA\xC3",                  // GBK 你好, read as UTF-8
        "\x80\xC4",                          // GBK: euro, then a cut-short lead byte
    };
    for (const std::string& in : inputs) {
        // Each input is converted both ways, from 65001 to 936 and from 936 to 65001.
        for (auto [from, to] : {std::pair{65001, 936}, std::pair{936, 65001}}) {
            EXPECT_EQ(platform::convertText(in, from, to), platform::fromUtf16(platform::toUtf16(in, from), to))
                << from << "->" << to << " of " << testing::PrintToString(in);
        }
    }
}

}  // namespace
