#pragma once
// Code-page conversion: the Windows conversions on Windows, glibc iconv elsewhere, with the same
// results. Code pages are Windows numbers: 936 (GBK as Windows has it, 0x80 = euro sign, 0xFF =
// U+F8F5), 65001 (UTF-8) and 0, the ANSI code page, which is 936 here; any other number is the
// system's code page of that number (empty results when it has none). Every function is thread-safe,
// never throws and never cuts a text short. Malformed input is replaced as Windows does: in 936 a lead
// byte takes the byte after it (unless that is NUL or the end) and the two become "?"; in UTF-8 each
// broken sequence becomes one U+FFFD. Outside the GBK user-defined areas, which Windows maps to
// private-use characters and iconv does not, both give the same.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bytes in `codePage` to UTF-16; a malformed or cut-short sequence is replaced (see above) and the
// conversion goes on. toUtf16("\xC4\xE3", 936) == u"你", toUtf16("a\x81", 936) == u"a?".
std::u16string toUtf16(std::string_view bytes, int codePage);

// UTF-16 to bytes in `codePage`. Each UTF-16 unit the code page cannot represent becomes "?" (so a
// surrogate pair becomes "??"); a lone surrogate becomes "?", or U+FFFD in UTF-8.
// fromUtf16(u"€", 936) == "\x80".
std::string fromUtf16(std::u16string_view text, int codePage);

// UTF-16 to bytes in `codePage` only when nothing is lost: the bytes read back as `text` exactly.
// nullopt when some character has no form of its own there (where fromUtf16 writes "?").
// fromUtf16Exact(u"你?", 936) == "\xC4\xE3?"; fromUtf16Exact(u"❤爱心", 936) == nullopt; u"" gives "".
std::optional<std::string> fromUtf16Exact(std::u16string_view text, int codePage);

// Bytes in one code page to another in one step, with the same results as fromUtf16(toUtf16(...)):
// malformed input as the replacement character's form in the target, characters the target lacks as
// "?". convertText("\xE4\xBD\xA0", 65001, 936) == "\xC4\xE3".
std::string convertText(std::string_view bytes, int fromCodePage, int toCodePage);

// Bytes in the character set a web page names ("utf-8", "big5", ...) to code page 936 text.
// nullopt when the system does not know the name; characters without a GBK form become "?". The
// names of GB2312 and GBK in any case (gb2312, gbk, cp936, x-gbk, csgb2312, ...) all mean code page
// 936, so charsetToGbk("\x81\x40", "GB2312") == "\x81\x40"; GB18030 is read as the superset it is.
std::optional<std::string> charsetToGbk(std::string_view bytes, std::string_view charsetName);

}  // namespace platform
