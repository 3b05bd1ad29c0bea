#include "sim/answers.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "sim/hash.h"

namespace sim {
namespace {

constexpr size_t kGarbageBytes = 4096;

// Replaces the body by `total` bytes drawn from `source`; a source that returns false drops the
// connection at that offset.
void streamBody(httplib::Response& res, size_t total,
                std::function<bool(size_t offset, size_t length, httplib::DataSink& sink)> source) {
    std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.body.clear();
    res.set_content_provider(total, type.empty() ? "text/plain" : type, std::move(source));
}

void cutInHalf(httplib::Response& res) {
    auto body = std::make_shared<std::string>(std::move(res.body));
    size_t half = body->size() / 2;
    streamBody(res, body->size(), [body, half](size_t offset, size_t length, httplib::DataSink& sink) {
        if (offset >= half) return false;
        sink.write(body->data() + offset, std::min(length, half - offset));
        return true;
    });
}

// The answer as it is, then lines of blanks up to `total` bytes.
void padTo(httplib::Response& res, size_t total) {
    auto body = std::make_shared<std::string>(std::move(res.body));
    static const std::string kPadding = [] {
        std::string line(1023, ' ');
        line += '\n';
        std::string block;
        while (block.size() < 64 * 1024) block += line;
        return block;
    }();
    total = std::max(body->size(), total);
    streamBody(res, total, [body](size_t offset, size_t length, httplib::DataSink& sink) {
        if (offset < body->size()) {
            sink.write(body->data() + offset, std::min(length, body->size() - offset));
        } else {
            size_t at = (offset - body->size()) % kPadding.size();
            sink.write(kPadding.data() + at, std::min(length, kPadding.size() - at));
        }
        return true;
    });
}

// A page head that names GB2312 while its title holds 丂 and 丄, which only GBK has.
constexpr std::string_view kGb2312Head =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=GB2312\"><title>\x81\x40\x81\x41</title>\n";

std::string garbage() {
    std::string bytes;
    for (size_t i = 0; bytes.size() < kGarbageBytes; ++i) {
        std::uint64_t word = stableHash("garbage" + std::to_string(i));
        for (int b = 0; b < 8; ++b) bytes += static_cast<char>((word >> (b * 8)) & 0xFF);
    }
    bytes[0] = '\0';  // a NUL at once, as a broken gateway might send
    return bytes;
}

}  // namespace

// Every cookie is Secure, as the platform's are: a browser sends it over HTTPS only.
void addCookie(httplib::Response& res, std::string_view name, std::string_view value,
               std::string_view attributes) {
    std::string line(name);
    line.append("=").append(value).append("; Path=/; Secure").append(attributes);
    res.headers.emplace("Set-Cookie", line);
}

void spoil(FaultKind fault, httplib::Response& res, int plainPort) {
    switch (fault) {
        case FaultKind::reset:
            cutInHalf(res);
            break;
        case FaultKind::huge:
            padTo(res, static_cast<size_t>(kHugeBodyBytes));
            break;
        case FaultKind::pastCap:
            padTo(res, static_cast<size_t>(kHugeBodyBytes) + 1);
            break;
        case FaultKind::ftpRedirect:
            res.set_redirect("ftp://127.0.0.1:" + std::to_string(plainPort) + "/report.txt");
            break;
        case FaultKind::gb2312Label:
            res.body.insert(0, kGb2312Head);
            break;
        case FaultKind::garbage:
            res.body = garbage();
            break;
        case FaultKind::manyCookies:
            for (int i = 1; i <= kManyCookies; ++i)
                addCookie(res, "mc" + std::to_string(i), hexDigits(stableHash(std::to_string(i)), 16),
                          "");
            break;
        default:
            break;  // the others shape the answer itself
    }
}

}  // namespace sim
