// Input: a character-set label up to the first LF, then the body bytes. The page that declares the
// label in a meta tag goes through the steps after the transport, and the converter takes the label
// as it is; every name of GB2312 and GBK must read the body as code page 936 does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "web/web_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t end = input.find('\n');
    std::string_view label = end == std::string_view::npos ? std::string_view() : input.substr(0, end);
    std::string_view body = end == std::string_view::npos ? input : input.substr(end + 1);

    std::string page =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + std::string(label) + "\">" +
        std::string(body);
    std::string responseBytes;
    web::FetchRequest request{.responseBytes = &responseBytes};
    std::string text = web::readFetchAnswer("HTTP/1.1 200 OK\r\n\r\n", page, request);
    if (text.find('\0') != std::string::npos || responseBytes != page) __builtin_trap();

    platform::charsetToGbk(body, label);
    static constexpr std::string_view gbkNames[] = {"GB2312", "gbk", "X-GBK", "Cp936"};
    std::optional<std::string> asGbk = platform::charsetToGbk(body, "cp936");
    if (!asGbk || platform::charsetToGbk(body, gbkNames[size % 4]) != asGbk) __builtin_trap();
    return 0;
}
