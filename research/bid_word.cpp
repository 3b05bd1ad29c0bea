#include "research/bid_word.h"

#include <optional>

#include "platform/codepage.h"

namespace research {
namespace {

// A lead byte of code page 936 takes the byte after it when that byte can be a second byte.
bool isLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool isTrail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of "\uXXXX" at `at`, or nullopt when no such escape stands there.
std::optional<char16_t> escapedUnit(std::string_view text, size_t at) {
    // The length test comes first, so the four digits at at+2..at+5 are always inside the text.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (size_t k = at + 2; k < at + 6; ++k) {
        const int digit = hexValue(text[k]);
        if (digit < 0) return std::nullopt;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<char16_t>(unit);
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendCharacter(std::string& out, std::u16string_view character) {
    if (character.size() == 1 && character[0] < 0x20) {
        out += ' ';
    } else if (std::optional<std::string> bytes = platform::fromUtf16Exact(character, 936)) {
        out += *bytes;
    } else {
        out += '?';
    }
}

}  // namespace

std::string decodeBidWord(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    size_t i = 0;
    while (i < word.size()) {
        const auto byte = static_cast<unsigned char>(word[i]);
        // Pairs are tested before backslashes, so 0x81 0x5C is copied as one character and its
        // 0x5C is never read as an escape.
        if (isLead(byte) && i + 1 < word.size() && isTrail(static_cast<unsigned char>(word[i + 1]))) {
            out.append(word.substr(i, 2));
            i += 2;
        } else if (isLead(byte)) {
            // A lead byte without its second byte is no character; what follows is read on its own.
            out += '?';
            i += 1;
        } else if (byte < 0x20) {
            out += ' ';
            i += 1;
        } else if (byte != '\\' || i + 1 == word.size()) {
            out += word[i];
            i += 1;
        } else if (const char next = word[i + 1]; next == '"' || next == '\\' || next == '/') {
            out += next;
            i += 2;
        } else if (next == 'b' || next == 'f' || next == 'n' || next == 'r' || next == 't') {
            out += ' ';
            i += 2;
        } else if (const std::optional<char16_t> unit = escapedUnit(word, i)) {
            i += 6;
            if (isHighSurrogate(*unit)) {
                const std::optional<char16_t> low = escapedUnit(word, i);
                if (low && isLowSurrogate(*low)) {
                    const char16_t pair[] = {*unit, *low};
                    appendCharacter(out, std::u16string_view(pair, 2));
                    i += 6;
                } else {
                    // Only the high escape has been consumed, so whatever follows it is read again
                    // on its own.
                    out += '?';
                }
            } else if (isLowSurrogate(*unit)) {
                out += '?';
            } else {
                appendCharacter(out, std::u16string_view(&*unit, 1));
            }
        } else {
            // An unknown escape such as \x keeps its backslash and moves on by one byte, so the
            // next byte is read as ordinary text.
            out += '\\';
            i += 1;
        }
    }
    return out;
}

}  // namespace research
