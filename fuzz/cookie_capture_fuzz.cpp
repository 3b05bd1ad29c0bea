// Input: the caller's cookie text up to the first LF, then a raw header block as a server might send
// it. The header steps run over it: status text, Set-Cookie capture and the merge into the cookies.
// Control characters in a Set-Cookie line's name or value (a bare CR, a TAB, 0x01, DEL) never reach the
// session: no later request could carry them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/web_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t end = input.find('\n');
    std::string_view given = end == std::string_view::npos ? std::string_view() : input.substr(0, end);
    std::string_view headerBlock = end == std::string_view::npos ? input : input.substr(end + 1);

    const std::string untouched = "(untouched)";
    web::CookieText cookies(given), responseCookies = untouched;
    std::string statusText = untouched, location = untouched;
    web::FetchRequest request{.cookies = &cookies,
                              .responseCookies = &responseCookies,
                              .location = &location,
                              .statusText = &statusText};
    web::readFetchAnswer(headerBlock, "", request);

    if (headerBlock.substr(0, headerBlock.find('\0')).empty()) {
        // No header block: nothing is written.
        if (cookies != given || responseCookies != untouched || statusText != untouched) __builtin_trap();
        return 0;
    }
    // The merge leaves the captured cookies without blanks (stepped a character at a time: a byte from
    // 0x80 on takes the next one with it), and the status text comes from the block.
    for (size_t at = 0; at < responseCookies.size(); ++at) {
        if (static_cast<unsigned char>(responseCookies[at]) >= 0x80 && at + 1 < responseCookies.size()) {
            if (responseCookies.compare(at, 2, "\xA1\xA1") == 0) __builtin_trap();
            ++at;
        } else if (responseCookies[at] == ' ') {
            __builtin_trap();
        }
    }
    if (headerBlock.find(statusText) == std::string_view::npos) __builtin_trap();
    const auto holdsControl = [](std::string_view text) {
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') return true;
        return false;
    };
    if (holdsControl(responseCookies) || (!holdsControl(given) && holdsControl(cookies))) __builtin_trap();
    return 0;
}
