#pragma once
// A bid word as the platform means it. The answer is JSON, whose strings escape characters ("/" is
// written "\/", a tab "\t" or "\u0009"); the list and the exports show the characters themselves.

#include <string>
#include <string_view>

namespace research {

// The word cell's text (code page 936, after its <b> marks are removed) with its JSON escapes read:
// \" \\ \/ give the character; \b \f \n \r \t a blank; \uXXXX the character it names (a surrogate
// pair joined, a lone surrogate "?", a character code page 936 lacks "?"); any other backslash stays.
// Then every control character below U+0020, escaped or raw, is a blank, so no cell splits a row of
// an export. Read by characters: a two-byte character whose second byte is 0x5C is no backslash.
// decodeBidWord("T\\u6064\\/a\\tb\\x") == "T恤/a b\\x" (恤 in code page 936).
std::string decodeBidWord(std::string_view word);

}  // namespace research
