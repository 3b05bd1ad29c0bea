#include "platform/codepage.h"

namespace platform {

// The round trip catches every way a character can go missing on either system: the "?" of a
// character the code page lacks, a lone surrogate, and a look-alike that would read back as another.
std::optional<std::string> fromUtf16Exact(std::u16string_view text, int codePage) {
    std::string bytes = fromUtf16(text, codePage);
    if (toUtf16(bytes, codePage) != text) return std::nullopt;
    return bytes;
}

}  // namespace platform
