#include "platform/browser_cookies.h"

#include <windows.h>
#include <wininet.h>

#include <vector>

namespace platform {

// WinINet keeps the cookies of the login browser; it filters them by host, path, expiry and the Secure
// flag itself. The size is asked first, so no cookie text is ever cut at a fixed length. The page may
// set a cookie between the two calls, on another thread; the text then no longer fits and the read
// goes on at the size it has grown to.
std::string readBrowserCookies(std::string_view address, bool includeHttpOnly) {
    if (address.empty() || address.find('\0') != std::string_view::npos) return {};
    std::string url(address);
    if (url.back() != '/') url += '/';
    const DWORD flags = includeHttpOnly ? INTERNET_COOKIE_HTTPONLY : 0;
    DWORD size = 0;  // what the text needs, as the store last said; 0 when it is to be asked
    for (;;) {
        if (size == 0 && !InternetGetCookieExA(url.c_str(), nullptr, nullptr, &size, flags, nullptr)) {
            // wine's ANSI call asks its own size first and fails the same way when a cookie arrives.
            if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) continue;
            return {};
        }
        if (size == 0) return {};
        std::vector<char> buffer(size + 1, '\0');
        const auto given = static_cast<DWORD>(buffer.size());
        size = given;
        if (InternetGetCookieExA(url.c_str(), nullptr, buffer.data(), &size, flags, nullptr)) {
            return std::string(buffer.data());
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        // The store names the size the text needs now; wine's names none, and it is asked again.
        if (size <= given) size = 0;
    }
}

}  // namespace platform
