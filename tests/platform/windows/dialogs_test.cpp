// The message boxes and the save dialog on Win32 as the user meets them: the system's own boxes and
// common dialog, shown for real and answered from another thread the way a person would.

#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <windows.h>
// windows.h first: the other system headers build on its types.
#include <dlgs.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "app/window_layout.h"
#include "platform/controls.h"
#include "platform/gbk_literal.h"
#include "platform/window.h"
#include "platform/windows/native_controls.h"
#include "tests/main/windows_application.h"
#include "tests/support/windows/dialog_person.h"

namespace {

using platform::gbk;
using platform::nativeHandle;

using testing_support::awaitDialog;
using testing_support::boxMessage;
using testing_support::press;
using testing_support::windowText;

TEST(MessageBoxes, QueuedAnswersAreTakenInTurnAndEveryTextIsRecorded) {
    platform::clearShownMessages();
    platform::queueMessageAnswer(platform::Answer::Yes);
    platform::queueMessageAnswer(platform::Answer::No);
    platform::queueMessageAnswer(platform::Answer::Ok);
    EXPECT_TRUE(platform::askYesNo("first"));
    EXPECT_FALSE(platform::askYesNo("second"));
    platform::showMessage("third");
    EXPECT_EQ(platform::shownMessages(), (std::vector<std::string>{"first", "second", "third"}));
    platform::clearShownMessages();
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{});
}

// The box blocks every window of the UI thread until it is answered, and the UI thread serves the
// workers' control calls meanwhile.
TEST(MessageBoxes, IsTaskModalTitledAndServesWorkersWhileShown) {
    platform::Window window(app::mainWindowLayout());
    window.show();
    window.raise();
    const HWND main = nativeHandle(window.handle());
    const HWND exportButton = nativeHandle(window.control("exportButton"));
    SetFocus(exportButton);
    const DWORD uiThread = GetCurrentThreadId();
    std::wstring title;
    std::wstring message;
    bool mainTookInput = true;
    std::string statusRead;
    std::thread person([&] {
        const HWND box = awaitDialog(uiThread);
        if (box == nullptr) return;
        title = windowText(box);
        message = boxMessage(box);
        mainTookInput = IsWindowEnabled(main) != FALSE;
        platform::setControlText(window.control("statusLabel"), gbk("筛选完毕"));
        statusRead = platform::controlText(window.control("statusLabel"));
        press(box, IDNO);
    });
    const bool yes = platform::askYesNo(gbk("文件已经导出 是否马上打开？"));
    person.join();
    EXPECT_FALSE(yes);
    EXPECT_EQ(platform::fromWide(title), gbk("信息："));
    EXPECT_EQ(platform::fromWide(message), gbk("文件已经导出 是否马上打开？"));
    EXPECT_FALSE(mainTookInput);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetFocus(), exportButton) << "the keys go back where they were";
    EXPECT_EQ(statusRead, gbk("筛选完毕"));
}

// A box sizes itself to its text; a short text still gets a box wide enough for its whole title, with
// the button in the middle.
TEST(MessageBoxes, AShortTextGetsABoxWideEnoughForTheTitle) {
    const DWORD uiThread = GetCurrentThreadId();
    int width = 0;
    int buttonOffCentre = 0;
    std::thread person([&] {
        const HWND box = awaitDialog(uiThread);
        if (box == nullptr) return;
        RECT outer;
        GetWindowRect(box, &outer);
        width = outer.right - outer.left;
        RECT client;
        GetClientRect(box, &client);
        RECT button;
        GetWindowRect(GetDlgItem(box, IDOK), &button);
        MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&button), 2);
        buttonOffCentre = (button.left + button.right) / 2 - client.right / 2;
        press(box, IDOK);
    });
    platform::showMessage(gbk("登录成功 "));
    person.join();
    EXPECT_GE(width, 280);
    EXPECT_LE(std::abs(buttonOffCentre), 4);  // as centred as the box had it
}

// A text in UTF-16 shows every character, those that code page 936 lacks too, and is recorded as
// shown.
TEST(MessageBoxes, ShowUtf16TextsWithEveryCharacter) {
    platform::clearShownMessages();
    const DWORD uiThread = GetCurrentThreadId();
    std::wstring message;
    std::thread person([&] {
        const HWND box = awaitDialog(uiThread);
        if (box == nullptr) return;
        message = boxMessage(box);
        press(box, IDOK);
    });
    const std::u16string text = u"以下关键词含有无法识别的字符，未查询：\r\n❤爱心\r\n한국어\r\n𠮷野家";
    platform::showMessage(text);
    person.join();
    EXPECT_EQ(std::u16string(message.begin(), message.end()), text);
    EXPECT_EQ(platform::shownMessagesUtf16(), std::vector<std::u16string>{text});
}

// A worker's box is shown on the UI thread, and the worker waits until it is closed.
TEST(MessageBoxes, AWorkersBoxIsTheUiThreadsAndTheWorkerWaitsForIt) {
    platform::Window window(app::mainWindowLayout());
    window.show();
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<bool> answered = false;
    bool waitedForTheAnswer = false;
    std::thread worker([&] {
        platform::showMessage(gbk("请您先登录直通车"));
        waitedForTheAnswer = answered.load();
        platform::closeWindow(window.handle());
    });
    std::thread person([&] {
        const HWND box = awaitDialog(uiThread);
        if (box == nullptr) return;
        answered = true;
        press(box, IDOK);
    });
    testing_support::testApplication().run();
    worker.join();
    person.join();
    EXPECT_TRUE(waitedForTheAnswer);
}

// The name field of the save dialog: an editable drop-down list or a plain edit box, by system.
HWND nameField(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, cmb13)) return combo;
    return GetDlgItem(dialog, edt1);
}

TEST(SaveDialog, OffersTheFiltersAndNameAndTakesNoPatternForAFileName) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quorvik-save-dialog-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    // A name in Chinese and Korean: the program's code page 936 lacks the Korean characters.
    const std::wstring target = folder + L"\\" + platform::toWide(gbk("关键词")) + L" \uB0B4\uBCF4\uB0B4\uAE30.xls";

    platform::Window window(app::mainWindowLayout());
    window.show();
    window.raise();
    const DWORD uiThread = GetCurrentThreadId();
    std::wstring shownName;
    std::vector<std::wstring> filters;
    int selectedFilter = -1;
    bool stayedOpen = false;
    std::thread person([&] {
        HWND dialog = awaitDialog(uiThread);
        if (dialog == nullptr) return;
        shownName = windowText(nameField(dialog));
        const HWND types = GetDlgItem(dialog, cmb1);
        for (LRESULT i = 0; i < SendMessageW(types, CB_GETCOUNT, 0, 0); ++i) {
            wchar_t label[64] = L"";
            SendMessageW(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(label));
            filters.emplace_back(label);
        }
        selectedFilter = static_cast<int>(SendMessageW(types, CB_GETCURSEL, 0, 0));
        SetWindowTextW(nameField(dialog), L"a*.xls");
        press(dialog, IDOK);
        // A dialog that accepted the name would have ended (and hidden itself) by now.
        stayedOpen = IsWindowVisible(dialog) != FALSE;
        SetWindowTextW(nameField(dialog), target.c_str());
        press(dialog, IDOK);
    });
    platform::FileDialog dialog;
    dialog.setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true});
    const bool confirmed = dialog.show();
    person.join();
    EXPECT_EQ(shownName, L"*.xls");
    EXPECT_EQ(filters, (std::vector<std::wstring>{L"(*.xls)", L"(*.xlsx)"}));
    EXPECT_EQ(selectedFilter, 0);
    EXPECT_TRUE(stayedOpen) << "a pattern is no file name";
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(dialog.fileName().native(), target);
    EXPECT_EQ(platform::lastSaveDialogSetup().filter, "(*.xls)|*.xls|(*.xlsx)|*.xlsx");
    RemoveDirectoryW(folder.c_str());
}

// A visible dialog of the UI thread other than `shown` (the box that a dialog opens over itself), once
// there; nullptr after ten seconds.
HWND awaitOtherDialog(DWORD uiThread, HWND shown) {
    struct Search {
        HWND shown;
        HWND found;
    };
    for (int tries = 0; tries < 1000; ++tries) {
        Search search{shown, nullptr};
        EnumThreadWindows(
            uiThread,
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                if (window == s->shown || !IsWindowVisible(window) || !platform::isClass(window, L"#32770")) return TRUE;
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) return search.found;
        Sleep(10);
    }
    return nullptr;
}

// A name typed without an extension gets the one of the type chosen in the list, and the overwrite
// question asks about the name with it (old.xlsx exists, old does not).
TEST(SaveDialog, ANameWithoutExtensionGetsTheChosenTypes) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"quorvik-save-type-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring existing = folder + L"\\old.xlsx";
    CloseHandle(CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const struct {
        int type;  // 0 (*.xls), 1 (*.xlsx)
        const wchar_t* typed;
        const wchar_t* chosen;
        bool asked;  // the overwrite question
    } cases[] = {
        {0, L"report", L"report.xls", false},
        {1, L"report", L"report.xlsx", false},
        {1, L"old", L"old.xlsx", true},
        {0, L"named.xlsx", L"named.xlsx", false},  // a name with an extension keeps it
    };
    platform::Window window(app::mainWindowLayout());
    window.show();
    const DWORD uiThread = GetCurrentThreadId();
    for (const auto& c : cases) {
        std::wstring question;
        std::thread person([&] {
            const HWND dialog = awaitDialog(uiThread);
            if (dialog == nullptr) return;
            // As a person picks the type: the list's choice, which the dialog hears of as a click in
            // the list tells it, then the name.
            const HWND types = GetDlgItem(dialog, cmb1);
            SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(c.type), 0);
            for (const WORD notification : {CBN_SELCHANGE, CBN_SELENDOK}) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(cmb1, notification), reinterpret_cast<LPARAM>(types));
            }
            SetWindowTextW(nameField(dialog), (folder + L"\\" + c.typed).c_str());
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            if (!c.asked) return;
            const HWND box = awaitOtherDialog(uiThread, dialog);
            if (box == nullptr) return;
            question = boxMessage(box);
            press(box, IDYES);
        });
        platform::FileDialog dialog;
        dialog.setup({"*.xls", "(*.xls)|*.xls|(*.xlsx)|*.xlsx", true, true});
        const bool confirmed = dialog.show();
        person.join();
        EXPECT_TRUE(confirmed) << platform::fromWide(c.typed);
        EXPECT_EQ(dialog.fileName().native(), folder + L"\\" + c.chosen);
        // The system's question does not name the file; only "old" with .xlsx added names one that exists.
        EXPECT_EQ(!question.empty(), c.asked) << platform::fromWide(question);
    }
    DeleteFileW(existing.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(SaveDialog, AQueuedNameOrCancelAnswersInsteadOfTheDialog) {
    platform::queueSaveFileName(std::filesystem::path(L"C:\\out.xls"));
    platform::queueSaveFileName(std::nullopt);
    platform::FileDialog dialog;
    dialog.setup({"*.xls", "(*.xls)|*.xls", false});
    EXPECT_TRUE(dialog.show());
    EXPECT_EQ(dialog.fileName().native(), L"C:\\out.xls");
    EXPECT_FALSE(dialog.show());
    EXPECT_EQ(dialog.fileName().native(), L"C:\\out.xls");
    EXPECT_FALSE(platform::lastSaveDialogSetup().confirmOverwrite);
}

}  // namespace
