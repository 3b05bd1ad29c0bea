// DLLs come from System32 only. This test runs from a folder that also holds an atl.dll, a
// msimg32.dll, a winhttp.dll and a wininet.dll of its own (tests/platform/windows/planted_dll.cpp),
// which record being loaded: the login browser's host, the HTTP and cookie libraries, and every later
// load by name must take the system's. wine runs its own code
// for a file it finds under the name of one of its DLLs, but the module keeps the path of the file it
// found, so the path shows where the search looked first.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "app/window_layout.h"
#include "platform/browser_cookies.h"
#include "platform/http_transport.h"
#include "platform/window.h"
#include "platform/windows/native_controls.h"

namespace {

std::wstring lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// The folder a loaded module's file lies in, in lower case; "" for none.
std::wstring folderOf(HMODULE module) {
    if (module == nullptr) return L"";
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    const std::wstring full(path, length);
    return lower(full.substr(0, full.find_last_of(L'\\')));
}

std::wstring systemFolder() {
    wchar_t path[MAX_PATH] = L"";
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return lower(std::wstring(path, length));
}

// The path of the planted DLL that was loaded; "" while none was.
std::wstring plantedDllLoaded() {
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetEnvironmentVariableW(L"QUORVIK_PLANTED_DLL_LOADED", path, MAX_PATH);
    return std::wstring(path, length);
}

TEST(DllSearch, TheLoginBrowsersHostComesFromSystem32) {
    ASSERT_EQ(GetModuleHandleW(L"atl.dll"), nullptr) << "loaded before the first browser";
    platform::Window login(app::loginWindowLayout());
    EXPECT_EQ(plantedDllLoaded(), L"");
    EXPECT_EQ(folderOf(GetModuleHandleW(L"atl.dll")), systemFolder());
    EXPECT_TRUE(platform::isClass(platform::nativeHandle(login.control("loginBrowser")), L"AtlAxWin"));
}

// Neither is among the DLLs Windows always takes from System32: imported the usual way, the loader
// would take the planted ones before the program starts.
TEST(DllSearch, TheHttpAndCookieLibrariesComeFromSystem32) {
    platform::HttpRequest request;
    request.url = "http://127.0.0.1:1/";
    request.timeoutMilliseconds = 2000;
    EXPECT_NE(platform::sendHttpRequest(request).failure, platform::HttpFailure::none);
    EXPECT_EQ(platform::readBrowserCookies("http://nobody.example.test/", true), "");
    EXPECT_EQ(plantedDllLoaded(), L"");
    EXPECT_EQ(folderOf(GetModuleHandleW(L"winhttp.dll")), systemFolder());
    EXPECT_EQ(folderOf(GetModuleHandleW(L"wininet.dll")), systemFolder());
}

TEST(DllSearch, ALaterLoadByNameTakesTheSystemsDll) {
    ASSERT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
    const HMODULE module = LoadLibraryW(L"msimg32.dll");
    EXPECT_EQ(plantedDllLoaded(), L"");
    EXPECT_EQ(folderOf(module), systemFolder());
    if (module != nullptr) FreeLibrary(module);
}

}  // namespace
