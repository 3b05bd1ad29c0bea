#include "platform/codepage.h"

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <mlang.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/gbk_names.h"

namespace platform {
namespace {

// The ANSI code page of the program is 936 whatever the system's own is.
UINT windowsCodePage(int codePage) { return codePage == 0 ? 936 : static_cast<UINT>(codePage); }

bool knownCodePage(UINT codePage) { return codePage == CP_UTF8 || IsValidCodePage(codePage); }

std::u16string toUtf16In(std::string_view bytes, UINT codePage) {
    if (bytes.empty() || !knownCodePage(codePage)) return {};
    std::u16string out;
    // Converted in pieces, as the length arguments are ints; a piece never ends inside a character
    // because each ends where the text does or right after an ASCII byte.
    while (!bytes.empty()) {
        size_t take = bytes.size();
        if (take > (1u << 30)) {
            take = 1u << 30;
            while (take > 1 && static_cast<unsigned char>(bytes[take - 1]) >= 0x80) --take;
        }
        const int inLength = static_cast<int>(take);
        const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), inLength, nullptr, 0);
        if (needed <= 0) return {};
        const size_t used = out.size();
        out.resize(used + static_cast<size_t>(needed));
        MultiByteToWideChar(codePage, 0, bytes.data(), inLength, reinterpret_cast<wchar_t*>(out.data() + used),
                            needed);
        bytes.remove_prefix(take);
    }
    return out;
}

std::string fromUtf16In(std::u16string_view text, UINT codePage) {
    if (text.empty() || !knownCodePage(codePage)) return {};
    std::string out;
    while (!text.empty()) {
        size_t take = text.size();
        if (take > (1u << 28)) {
            take = 1u << 28;
            if (text[take - 1] >= 0xD800 && text[take - 1] <= 0xDBFF) --take;  // keep a pair together
        }
        const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
        const int inLength = static_cast<int>(take);
        // UTF-8 takes no flags; every other code page writes its default character "?" for what it
        // lacks, without best-fit look-alikes.
        const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
        const int needed = WideCharToMultiByte(codePage, flags, wide, inLength, nullptr, 0, nullptr, nullptr);
        if (needed <= 0) return {};
        const size_t used = out.size();
        out.resize(used + static_cast<size_t>(needed));
        WideCharToMultiByte(codePage, flags, wide, inLength, out.data() + used, needed, nullptr, nullptr);
        text.remove_prefix(take);
    }
    return out;
}

// COM on the calling thread for as long as the object lives, when it was not on already.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// mingw-w64's uuid library lacks the interface identifier of IMultiLanguage2.
constexpr IID kMultiLanguage2 = {0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

// A character-set name to the code page MLang gives it; 0 when MLang does not know it.
UINT codePageOfCharset(std::string_view name) {
    if (meansCodePage936(name)) return 936;
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');

    static std::mutex mutex;
    static std::map<std::string, UINT> known;
    {
        std::lock_guard lock(mutex);
        if (auto it = known.find(lower); it != known.end()) return it->second;
    }
    std::u16string wideName = toUtf16In(name, 936);
    ComScope com;
    IMultiLanguage2* mlang = nullptr;
    UINT codePage = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kMultiLanguage2,
                                   reinterpret_cast<void**>(&mlang)))) {
        BSTR charset = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wideName.data()),
                                         static_cast<UINT>(wideName.size()));
        MIMECSETINFO info{};
        if (charset != nullptr && SUCCEEDED(mlang->GetCharsetInfo(charset, &info)))
            codePage = info.uiInternetEncoding;
        SysFreeString(charset);
        mlang->Release();
    }
    if (codePage != 0 && knownCodePage(codePage)) {
        std::lock_guard lock(mutex);
        known.emplace(lower, codePage);  // only names MLang knows, so odd names do not pile up
        return codePage;
    }
    return 0;
}

}  // namespace

std::u16string toUtf16(std::string_view bytes, int codePage) { return toUtf16In(bytes, windowsCodePage(codePage)); }

std::string fromUtf16(std::u16string_view text, int codePage) {
    return fromUtf16In(text, windowsCodePage(codePage));
}

std::string convertText(std::string_view bytes, int fromCodePage, int toCodePage) {
    return fromUtf16(toUtf16(bytes, fromCodePage), toCodePage);
}

std::optional<std::string> charsetToGbk(std::string_view bytes, std::string_view charsetName) {
    if (charsetName.empty() || charsetName.find('\0') != std::string_view::npos) return std::nullopt;
    const UINT codePage = codePageOfCharset(charsetName);
    if (codePage == 0) return std::nullopt;
    return fromUtf16In(toUtf16In(bytes, codePage), 936);
}

}  // namespace platform
