// The main window's two questions on Win32: before a close by the user (WM_CLOSE, as the close box and
// Alt+F4 send it) while the list holds rows no export has written, and before an export during a run.
// Each answer as the seam gives it; the same behaviour behind a real run is tested on Linux
// (tests/app/query_test.cpp).

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/windows/native_controls.h"
#include "research/query_run.h"
#include "research/shared_state.h"

namespace {

using platform::gbk;

TEST(Questions, CloseAndExportAskBeforeWorkIsLost) {
    app::MainWindow window;
    window.window().show();
    research::createLocks();
    const research::MainControls& c = research::mainControls();
    const HWND main = platform::nativeHandle(window.window().handle());
    auto closedAnswering = [&](platform::Answer answer) {
        platform::clearShownMessages();
        platform::queueMessageAnswer(answer);
        SendMessageW(main, WM_CLOSE, 0, 0);
        return platform::shownMessages();
    };

    c.resultList->appendRows({{"", "a"}}, 0);
    EXPECT_EQ(closedAnswering(platform::Answer::No),
              std::vector<std::string>{gbk("列表中有 1 行尚未导出。确定要退出吗？")});
    EXPECT_TRUE(window.window().isOpen());
    EXPECT_TRUE(IsWindowVisible(main));

    ASSERT_TRUE(research::beginQueryRun());
    EXPECT_EQ(platform::controlText(c.queryButton), gbk("停止查询"));
    EXPECT_EQ(closedAnswering(platform::Answer::No),
              std::vector<std::string>{gbk("查询尚未结束，列表中有 1 行尚未导出。确定要退出吗？")});
    EXPECT_TRUE(window.window().isOpen());

    // No ends the export before anything of it happens.
    platform::clearShownMessages();
    platform::queueMessageAnswer(platform::Answer::No);
    window.onExportClicked();
    EXPECT_EQ(platform::shownMessages(),
              std::vector<std::string>{gbk("查询尚未结束，现在导出只包含已查到的 1 行。仍要导出吗？")});
    EXPECT_EQ(platform::controlText(c.exportLabel), "");

    research::requestQueryStop();
    EXPECT_EQ(platform::controlText(c.queryButton), gbk("正在停止…"));
    EXPECT_FALSE(platform::controlEnabled(c.queryButton));
    research::endQueryRun();
    EXPECT_EQ(platform::controlText(c.queryButton), gbk("开始查询"));
    EXPECT_TRUE(platform::controlEnabled(c.queryButton));

    EXPECT_EQ(closedAnswering(platform::Answer::Yes),
              std::vector<std::string>{gbk("列表中有 1 行尚未导出。确定要退出吗？")});
    EXPECT_FALSE(window.window().isOpen());
}

}  // namespace
