#include "platform/browser_cookies.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

namespace platform {

// WinINet keeps the cookies of the login browser; it filters them by host, path, expiry and the Secure
// flag itself. The size is asked first, so no cookie text is ever cut at a fixed length.
std::string readBrowserCookies(std::string_view address, bool includeHttpOnly) {
    if (address.empty() || address.find('\0') != std::string_view::npos) return {};
    std::string url(address);
    if (url.back() != '/') url += '/';
    const DWORD flags = includeHttpOnly ? INTERNET_COOKIE_HTTPONLY : 0;
    DWORD size = 0;
    if (!InternetGetCookieExA(url.c_str(), nullptr, nullptr, &size, flags, nullptr) || size == 0) return {};
    std::vector<char> buffer(size + 1, '\0');
    if (!InternetGetCookieExA(url.c_str(), nullptr, buffer.data(), &size, flags, nullptr)) return {};
    return std::string(buffer.data());
}

}  // namespace platform
