#pragma once
// The login window: the platform's own login page in an embedded browser, and the button with which
// the seller says the login is done. The program never reads what the seller types into the page: it
// takes over the browser's cookies and asks the platform for the session token with them.

#include <string>
#include <string_view>

#include "platform/window.h"

namespace research {

// Opens the login window of `layout` (its browser "loginBrowser", its button "loginDoneButton"),
// modeless and with no owner, on the platform's home page (platformAddress("/")); when it is already open, brings it to
// the front. Call it on the UI thread.
void openLoginWindow(const platform::WindowLayout& layout);

// The cookies that the browser holds for the platform's scheme + host, Secure and HttpOnly ones included: the two reads of
// the store, without and with HttpOnly cookies, merged.
std::string readBrowserCookies(std::string_view host);

// The session token that the platform's login-info endpoint gives for `cookies`, which take the
// answer's cookies. It counts only from a whole 2xx answer of the platform's own origin (no redirect
// elsewhere), and only when it is a text the report's form body carries as it is: printable ASCII
// without "&", "=", "%", "+" or blanks. "" otherwise.
std::string loginInfoToken(std::string& cookies);

// The token the login takes into use: loginInfoToken's, and only over https ("" over plain http).
std::string askSessionToken(std::string& cookies);

// The click handler of loginDoneButton: session cookies and token into the globals, then
// "登录成功 " (and the caption "登录成功", and the window closed) or "登录失败 请检查".
void confirmLogin();

}  // namespace research
