// The update notice on Win32 whose address the system cannot open. The shell's open action fails
// for real: for the test, the prefix's program for http addresses is taken away, so the system has
// none, as a Windows without a default browser, and it is given back at the end. The notice in
// every other case, and the caption's counts, are tested on Linux (tests/app/startup_tasks_test.cpp).

#include "app/startup_tasks.h"

#include <gtest/gtest.h>

// The test server brings winsock2.h, which must come before windows.h.
#include "tests/support/http_test_server.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/main_window.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/shell_open.h"
#include "platform/windows/native_controls.h"
#include "tests/main/windows_application.h"
#include "tests/support/test_hosts.h"
#include "tests/support/windows/dialog_person.h"

namespace {

using platform::gbk;

constexpr const wchar_t* kHttpOpen = L"Software\\Classes\\http\\shell\\open";

// While it lives, the system has no program that opens http addresses.
class NoProgramForHttp {
public:
    NoProgramForHttp() {
        HKEY open = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHttpOpen, 0, KEY_ALL_ACCESS, &open) != ERROR_SUCCESS) return;
        wchar_t command[1024] = L"";
        DWORD size = sizeof command;
        if (RegGetValueW(open, L"command", nullptr, RRF_RT_REG_SZ, nullptr, command, &size) ==
                ERROR_SUCCESS &&
            RegDeleteKeyW(open, L"command") == ERROR_SUCCESS) {
            command_ = command;
            removed_ = true;
        }
        RegCloseKey(open);
    }
    ~NoProgramForHttp() {
        if (!removed_) return;
        HKEY key = nullptr;
        const std::wstring path = std::wstring(kHttpOpen) + L"\\command";
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command_.c_str()),
                           static_cast<DWORD>((command_.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
    NoProgramForHttp(const NoProgramForHttp&) = delete;
    NoProgramForHttp& operator=(const NoProgramForHttp&) = delete;
    bool removed() const { return removed_; }

private:
    std::wstring command_;
    bool removed_ = false;
};

TEST(ShellOpen, SaysWhenTheSystemHasNoProgramForTheAddress) {
    const NoProgramForHttp noProgram;
    ASSERT_TRUE(noProgram.removed());
    EXPECT_FALSE(platform::shellOpen("http://example.test/new"));
    // An observer takes every target, as the real action takes one it can open.
    platform::setShellOpenObserver([](const std::string&) {});
    EXPECT_TRUE(platform::shellOpen("http://example.test/new"));
    platform::setShellOpenObserver({});
}

// The box holds the address while the main window is still there; the window closes, and with it the
// message loop, once the box is answered.
TEST(UpdateNotice, AnAddressTheSystemCannotOpenIsShownBeforeTheProgramCloses) {
    testing_support::HttpTestServer server;
    server.server().Get("/ruanjian/kz.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("gx=1&tz=http://example.test/new?v=2&", "text/html");
    });
    server.start();
    testing_support::testHosts().noticeHost = server.host();
    const NoProgramForHttp noProgram;
    ASSERT_TRUE(noProgram.removed());
    platform::clearShownMessages();

    app::MainWindow window;
    window.window().show();
    const HWND main = platform::nativeHandle(window.window().handle());
    const DWORD uiThread = GetCurrentThreadId();
    std::wstring message;
    bool mainShownWithTheBox = false;
    bool mainTookInput = true;
    std::thread person([&] {
        const HWND box = testing_support::awaitDialog(uiThread);
        if (box == nullptr) return;
        message = testing_support::boxMessage(box);
        mainShownWithTheBox = IsWindowVisible(main) != FALSE;
        mainTookInput = IsWindowEnabled(main) != FALSE;
        testing_support::press(box, IDOK);
    });
    std::thread worker(&app::checkUpdateNotice);
    testing_support::testApplication().run();
    worker.join();
    person.join();

    EXPECT_EQ(platform::fromWide(message), gbk("有新版本，但无法打开下载网址，请手动打开：\r\nhttp://example.test/new?v=2"));
    EXPECT_TRUE(mainShownWithTheBox);
    EXPECT_FALSE(mainTookInput) << "the box is task-modal";
    EXPECT_FALSE(window.window().isOpen());
    EXPECT_EQ(platform::shownMessages(),
              std::vector<std::string>{gbk("有新版本，但无法打开下载网址，请手动打开：\r\nhttp://example.test/new?v=2")});
}

}  // namespace
