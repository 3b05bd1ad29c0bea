#include "platform/browser_cookies.h"

#include <gtest/gtest.h>

#include <windows.h>
// windows.h first: wininet.h builds on its types.
#include <wininet.h>

#include <string>

namespace {

// The login browser stores its cookies in WinINet's store; the test stores them the same way.
void storeCookie(const char* url, const std::string& cookie, bool httpOnly) {
    ASSERT_NE(InternetSetCookieExA(url, nullptr, cookie.c_str(), httpOnly ? INTERNET_COOKIE_HTTPONLY : 0, 0), 0u)
        << cookie;
}

TEST(BrowserCookies, ReadsTheHostsCookiesWithHttpOnlyOnlyWhenAsked) {
    storeCookie("http://login.example.test/", "plain=1; path=/", false);
    storeCookie("http://login.example.test/", "secret=2; path=/; httponly", true);
    storeCookie("http://login.example.test/deep/", "deep=3; path=/deep", false);
    storeCookie("http://other.example.test/", "other=4; path=/", false);

    EXPECT_EQ(platform::readBrowserCookies("http://login.example.test", false), "plain=1");
    EXPECT_EQ(platform::readBrowserCookies("http://login.example.test/", true), "plain=1; secret=2");
    EXPECT_EQ(platform::readBrowserCookies("http://nobody.example.test/", true), "");
    EXPECT_EQ(platform::readBrowserCookies("", true), "");
}

TEST(BrowserCookies, LongCookieTextsComeBackWhole) {
    std::string expected;
    for (char name = 'a'; name <= 'e'; ++name) {
        const std::string pair = std::string(1, name) + "=" + std::string(1000, name);
        storeCookie("http://long.example.test/", pair + "; path=/", false);
        expected += (expected.empty() ? "" : "; ") + pair;
    }
    EXPECT_EQ(platform::readBrowserCookies("http://long.example.test/", true), expected);
}

}  // namespace
