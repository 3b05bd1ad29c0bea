#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <utility>

#include "platform/gbk_names.h"
#include "platform/unique_handle.h"

namespace platform {
namespace {

// char16_t texts are handed to iconv as they lie in memory.
constexpr const char* kNativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

iconv_t noConverter() { return reinterpret_cast<iconv_t>(-1); }

// A converter is not thread-safe, so each thread keeps its own.
using Converter = UniqueHandle<iconv_t, iconv_close, noConverter>;

// iconv_open costs far more than a short conversion, so converters are kept per thread and per pair of
// the program's own code pages. nullptr when iconv has no such conversion.
Converter* converter(const std::string& to, const std::string& from) {
    thread_local std::map<std::pair<std::string, std::string>, Converter> cache;
    auto key = std::make_pair(to, from);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Converter fresh(iconv_open(to.c_str(), from.c_str()));
        if (!fresh) return nullptr;
        it = cache.emplace(std::move(key), std::move(fresh)).first;
    }
    iconv(it->second.get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return &it->second;
}

std::string iconvName(int codePage) {
    if (codePage == 65001) return "UTF-8";
    if (codePage == 936 || codePage == 0) return "CP936";
    return "CP" + std::to_string(codePage);
}

// The encodings a conversion writes, as far as replacements are concerned.
enum class Target { utf16, utf8, gbk, other };

Target targetOf(const std::string& name) {
    if (name == kNativeUtf16) return Target::utf16;
    if (name == "UTF-8") return Target::utf8;
    if (name == "CP936") return Target::gbk;
    return Target::other;
}

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char16_t kGbkByteFF = 0xF8F5;  // what Windows makes of the byte 0xFF in code page 936

// A replacement character (one of the three above, or "?") in the target encoding.
std::string encoded(char16_t character, Target target) {
    switch (target) {
    case Target::utf16:
        return std::string(reinterpret_cast<const char*>(&character), 2);
    case Target::utf8:
        if (character < 0x80) return std::string(1, static_cast<char>(character));
        return {static_cast<char>(0xE0 | (character >> 12)), static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
                static_cast<char>(0x80 | (character & 0x3F))};
    case Target::gbk:
        return character == kGbkByteFF ? "\xFF" : "?";
    case Target::other:
        return "?";
    }
    return "?";
}

// How one unconvertible stretch of the input is replaced, as the Windows conversions do it: the
// replacement in the target encoding and how many input bytes it covers.
struct Substitution {
    std::string text;
    size_t length;
};
using ErrorRule = Substitution (*)(const char* in, size_t left, Target target);

// Code page 936: the byte 0xFF is U+F8F5; a lead byte takes the byte after it unless that is NUL or
// the end, and what it cannot pair with becomes "?".
Substitution gbkError(const char* in, size_t left, Target target) {
    const auto byte = static_cast<unsigned char>(in[0]);
    if (byte == 0xFF) return {encoded(kGbkByteFF, target), 1};
    const bool lead = byte >= 0x81 && byte <= 0xFE;
    return {encoded(u'?', target), lead && left >= 2 && in[1] != '\0' ? size_t{2} : size_t{1}};
}

// The length of the UTF-8 sequence at `in` as Windows reads it, and whether it is well-formed. A
// broken sequence spans its lead byte and the continuation bytes read before the fault showed; the
// second byte counts even when it puts the character out of range (E0 80, ED A0, F0 80, F4 90).
std::pair<size_t, bool> utf8Sequence(const char* in, size_t left) {
    const auto lead = static_cast<unsigned char>(in[0]);
    const size_t trails = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                        : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
    auto continuation = [&](size_t k) { return k < left && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80; };
    if (trails == 0 || !continuation(1)) return {1, false};
    const unsigned mask = trails == 1 ? 0x1F : trails == 2 ? 0x0F : 0x07;
    const unsigned start = (lead & mask) << 6 | (static_cast<unsigned char>(in[1]) & 0x3F);
    if (trails == 2 && (start < 0x20 || (start >= 0x360 && start < 0x380))) return {2, false};  // overlong, surrogate
    if (trails == 3 && (start < 0x10 || start >= 0x110)) return {2, false};  // overlong, past U+10FFFF
    for (size_t k = 2; k <= trails; ++k)
        if (!continuation(k)) return {k, false};
    return {trails + 1, true};
}

// UTF-8: a broken sequence becomes one U+FFFD; a well-formed character the target lacks becomes "?"
// per UTF-16 unit, so "??" for one beyond the BMP.
Substitution utf8Error(const char* in, size_t left, Target target) {
    auto [length, wellFormed] = utf8Sequence(in, left);
    if (!wellFormed) return {encoded(kReplacementCharacter, target), length};
    return {length == 4 ? "??" : "?", length};
}

// UTF-16, one unit at a time: a lone surrogate is U+FFFD (so "?" in a code page), a unit the target
// lacks "?", and U+F8F5 goes back to the byte 0xFF of code page 936.
Substitution utf16Error(const char* in, size_t left, Target target) {
    if (left < 2) return {encoded(kReplacementCharacter, target), left};
    char16_t unit;
    std::memcpy(&unit, in, 2);
    return {encoded(unit == kGbkByteFF ? kGbkByteFF : kReplacementCharacter, target), 2};
}

Substitution byteError(const char*, size_t, Target target) { return {encoded(kReplacementCharacter, target), 1}; }

// `source` is an iconv name of ours or a character-set name from a web page, in any case.
ErrorRule errorRuleFor(const std::string& source) {
    if (source == kNativeUtf16) return utf16Error;
    std::string name(source);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    if (name == "UTF-8" || name == "UTF8") return utf8Error;
    if (name == "CP936" || name == "GBK" || name == "GB2312" || name == "X-GBK") return gbkError;
    return byteError;
}

// Converts all of `in` from `source` to `target`; each stretch iconv rejects (malformed, cut short or
// without a form in the target) is replaced by the rule of the source, and the conversion goes on
// after it. The work buffer is kept per thread: fresh memory for every large answer costs more here
// than the conversion itself.
std::string convert(Converter& conv, std::string_view in, const std::string& source, const std::string& target) {
    const ErrorRule onError = errorRuleFor(source);
    const Target written = targetOf(target);
    thread_local std::string out;
    const size_t wanted = in.size() * 2 + 16;
    if (out.size() < wanted) out.resize(wanted);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t rc = iconv(conv.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut short by the end of the input.
        const Substitution substitution = onError(inPtr, inLeft, written);
        if (out.size() - used < substitution.text.size()) out.resize(out.size() * 2 + substitution.text.size());
        std::memcpy(out.data() + used, substitution.text.data(), substitution.text.size());
        used += substitution.text.size();
        const size_t step = std::min(substitution.length, inLeft);
        inPtr += step;
        inLeft -= step;
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    std::string result(out.data(), used);
    if (out.size() > (size_t{64} << 20)) std::string().swap(out);  // keep no huge buffer for later
    return result;
}

std::u16string utf16Of(Converter& conv, std::string_view bytes, const std::string& fromName) {
    if (bytes.empty()) return {};
    std::string raw = convert(conv, bytes, fromName, kNativeUtf16);
    std::u16string result(raw.size() / 2, u'\0');
    std::memcpy(result.data(), raw.data(), result.size() * 2);
    return result;
}

}  // namespace

std::u16string toUtf16(std::string_view bytes, int codePage) {
    const std::string source = iconvName(codePage);
    Converter* conv = converter(kNativeUtf16, source);
    return conv ? utf16Of(*conv, bytes, source) : std::u16string();
}

std::string fromUtf16(std::u16string_view text, int codePage) {
    if (text.empty()) return {};
    const std::string target = iconvName(codePage);
    Converter* conv = converter(target, kNativeUtf16);
    if (!conv) return {};
    std::string_view raw(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return convert(*conv, raw, kNativeUtf16, target);
}

std::string convertText(std::string_view bytes, int fromCodePage, int toCodePage) {
    if (bytes.empty()) return {};
    const std::string source = iconvName(fromCodePage), target = iconvName(toCodePage);
    Converter* conv = converter(target, source);
    if (!conv) return {};
    return convert(*conv, bytes, source, target);
}

std::optional<std::string> charsetToGbk(std::string_view bytes, std::string_view charsetName) {
    if (charsetName.empty() || charsetName.find('\0') != std::string_view::npos) return std::nullopt;
    if (meansCodePage936(charsetName)) return fromUtf16(toUtf16(bytes, 936), 936);
    // Any other name gets a converter of its own for this call: the names come from servers, and a
    // cache keyed by them would grow with every new spelling ("utf-8", "UTF-8", "uTf-8", ...).
    const std::string source(charsetName);
    Converter own(iconv_open(kNativeUtf16, source.c_str()));
    if (!own) return std::nullopt;
    return fromUtf16(utf16Of(own, bytes, source), 936);
}

}  // namespace platform
