#include "research/line_blanks.h"

namespace research {
namespace {

constexpr std::string_view kIdeographicSpace = "\xA1\xA1";  // U+3000 in code page 936

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

// The size of the character at `at`: two bytes from a lead byte on, as the program reads its texts.
size_t characterSize(std::string_view text, size_t at) {
    return static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

std::string_view withoutEndBlanks(std::string_view line) {
    // Forward only: a character's end is known only from the start of the text.
    size_t begin = line.size();
    size_t end = 0;
    for (size_t at = 0; at < line.size();) {
        const size_t size = characterSize(line, at);
        const std::string_view character = line.substr(at, size);
        if (character != " " && character != "\t" && character != kIdeographicSpace) {
            if (begin == line.size()) begin = at;
            end = at + size;
        }
        at += size;
    }
    return begin < end ? line.substr(begin, end - begin) : std::string_view();
}

std::u16string_view withoutEndBlanks(std::u16string_view line) {
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    return line.substr(begin, end - begin);
}

}  // namespace research
