// Arbitrary bytes as the body of a report answer, read as the keyword query reads it: through urlDecode
// into code page 936, then into rows. One row per word key, eight cells each, no NUL in any cell nor
// any control character in a word, the figures written as numbers. For an answer that decodes to ASCII the word column is checked against a
// plain reading of its pattern, so a long or odd record cannot cost the words around it. The body's
// first bytes also go through scaledFigure on their own.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "research/hosts.h"
#include "research/keyword_query.h"
#include "web/text.h"

// Each executable has its table of hosts; this one never sends a request.
const research::Hosts& research::hosts() {
    static const Hosts none;
    return none;
}

namespace {

void check(bool ok) {
    if (!ok) abort();
}

bool isNumber(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool isPercent(std::string_view text) {
    return text.ends_with('%') && isNumber(text.substr(0, text.size() - 1));
}

void removeFirst(std::string& text, std::string_view part) {
    if (auto at = text.find(part); at != std::string::npos) text.erase(at, part.size());
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The UTF-16 unit of the \uXXXX at `at` of an ASCII word, or -1.
long unitAt(std::string_view word, size_t at) {
    if (at + 6 > word.size() || word[at] != '\\' || word[at + 1] != 'u') return -1;
    long unit = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
        if (hexDigit(word[k]) < 0) return -1;
        unit = unit * 16 + hexDigit(word[k]);
    }
    return unit;
}

// An ASCII word with its JSON escapes read as the platform means them: \" \\ \/ the character, the
// other one-letter escapes and every control character a blank, \uXXXX its character in code page 936
// ("?" for one it lacks, a surrogate pair or a lone surrogate), any other backslash as it stands.
std::string jsonRead(std::string_view word) {
    std::string out;
    for (size_t i = 0; i < word.size();) {
        const char c = word[i];
        if (c != '\\' || i + 1 == word.size()) {
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
            ++i;
            continue;
        }
        const char next = word[i + 1];
        if (std::string_view("\"\\/").find(next) != std::string_view::npos) {
            out += next;
            i += 2;
        } else if (std::string_view("bfnrt").find(next) != std::string_view::npos) {
            out += ' ';
            i += 2;
        } else if (const long unit = unitAt(word, i); unit >= 0) {
            i += 6;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const long low = unitAt(word, i);
                if (low >= 0xDC00 && low <= 0xDFFF) i += 6;
                out += '?';
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                out += '?';
            } else if (unit < 0x20) {
                out += ' ';
            } else {
                const std::u16string character(1, static_cast<char16_t>(unit));
                out += platform::fromUtf16Exact(character, 936).value_or("?");
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The word cells of an ASCII answer: each match of word":".*?", (the key in any case; `.` anything but
// a line feed), left to right without overlap, without its key and end, <b> and <\/b>, its escapes read.
std::vector<std::string> plainWords(std::string_view answer) {
    constexpr std::string_view kKey = "word\":\"";
    auto keyAt = [&](size_t at) {
        auto it = std::search(answer.begin() + at, answer.end(), kKey.begin(), kKey.end(),
                              [](char a, char b) { return std::tolower(a) == b; });
        return it == answer.end() ? std::string_view::npos : static_cast<size_t>(it - answer.begin());
    };
    // The searches go forward only, so each keeps its last answer while that still lies ahead.
    size_t end = answer.find("\",");
    size_t lineEnd = answer.find('\n');
    auto ahead = [&](size_t& last, std::string_view what, size_t from) {
        if (last != std::string_view::npos && last < from) last = answer.find(what, from);
        return last;
    };
    std::vector<std::string> words;
    for (size_t key = keyAt(0); key != std::string_view::npos;) {
        ahead(end, "\",", key + kKey.size());
        if (end == std::string_view::npos || ahead(lineEnd, "\n", key) < end) {
            key = keyAt(key + 1);
            continue;
        }
        std::string word(answer.substr(key, end + 2 - key));
        removeFirst(word, kKey);
        removeFirst(word, "\",");
        for (std::string_view tag : {"<b>", "<\\/b>"}) {
            for (auto at = word.find(tag); at != std::string::npos; at = word.find(tag, at)) word.erase(at, tag.size());
        }
        words.push_back(jsonRead(word));
        key = keyAt(end + 2);
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string decoded = web::urlDecode(body, true);
    const std::vector<platform::ListRow> rows = research::rowsFromAnswer(decoded);
    check(static_cast<int>(rows.size()) == web::countOccurrences(decoded, "word\":\"", false));
    for (const platform::ListRow& row : rows) {
        check(row.size() == 8 && row[0].empty());
        for (const std::string& cell : row) check(cell.find('\0') == std::string::npos);
        // No control character in a word, which would split its row in an export.
        check(std::none_of(row[1].begin(), row[1].end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
        check(isPercent(row[4]) && isPercent(row[5]) && isNumber(row[6]));
    }
    if (std::all_of(decoded.begin(), decoded.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        const std::vector<std::string> words = plainWords(decoded);
        for (size_t j = 0; j < rows.size(); ++j) check(rows[j][1] == (j < words.size() ? words[j] : ""));
    }
    check(isNumber(research::scaledFigure(body.substr(0, 64))));
    return 0;
}
