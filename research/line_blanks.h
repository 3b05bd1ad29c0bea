#pragma once
// A line the seller typed means what it shows: blanks at its ends (space, tab, the ideographic space
// U+3000) cannot be seen in a box and are dropped; blanks inside it keep their meaning.

#include <string_view>

namespace research {

// `line` (code page 936) without its leading and trailing blanks, read by characters, so the second
// byte of a two-byte character is never taken for a blank: withoutEndBlanks(" \xA1\xA1" "a b\t") ==
// "a b" (0xA1 0xA1 is U+3000); "\xC2\xA1\xA1\xA1" keeps "\xC2\xA1". A line of blanks gives "".
std::string_view withoutEndBlanks(std::string_view line);

// The same for a UTF-16 line: withoutEndBlanks(u"\u3000男装 ") == u"男装".
std::u16string_view withoutEndBlanks(std::u16string_view line);

}  // namespace research
