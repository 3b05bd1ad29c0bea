#include "platform/browser_cookies.h"

#include <gtest/gtest.h>

#include <windows.h>
// windows.h first: wininet.h builds on its types.
#include <wininet.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// The page in the login browser may set cookies while the login reads them, on another thread: each
// read comes back whole, never empty, however the text grew between the store's two calls.
TEST(BrowserCookies, AReadWhileCookiesArriveComesBackWhole) {
    const char* const url = "http://growing.example.test/";
    storeCookie(url, "first=1; path=/", false);
    constexpr int kArriving = 300;
    std::atomic<bool> reading = false;
    std::atomic<bool> arrived = false;
    std::thread page([&] {
        while (!reading) std::this_thread::yield();
        for (int i = 0; i < kArriving; ++i) {
            const std::string cookie = "c" + std::to_string(i) + "=" + std::string(40, 'v') + "; path=/";
            InternetSetCookieExA(url, nullptr, cookie.c_str(), 0, 0);
        }
        arrived = true;
    });
    std::vector<std::string> reads;
    while (!arrived) {
        reads.push_back(platform::readBrowserCookies(url, true));
        reading = true;
    }
    page.join();
    reads.push_back(platform::readBrowserCookies(url, true));

    // Every read holds "first" and whole name=value pairs of the cookies that had arrived by then.
    const std::string value(40, 'v');
    size_t emptyReads = 0;
    std::set<std::string> lastNames;
    for (const std::string& read : reads) {
        if (read.empty()) {
            ++emptyReads;
            continue;
        }
        std::set<std::string> names;
        for (size_t start = 0; start <= read.size();) {
            const size_t end = std::min(read.find("; ", start), read.size());
            const std::string pair = read.substr(start, end - start);
            const size_t equals = pair.find('=');
            ASSERT_NE(equals, std::string::npos) << pair;
            const std::string name = pair.substr(0, equals);
            EXPECT_EQ(pair.substr(equals + 1), name == "first" ? "1" : value) << pair;
            names.insert(name);
            start = end + 2;
        }
        EXPECT_EQ(names.count("first"), 1u);
        lastNames = names;
    }
    EXPECT_EQ(emptyReads, 0u) << "of " << reads.size() << " reads";
    EXPECT_EQ(lastNames.size(), static_cast<size_t>(kArriving + 1));
}

}  // namespace
