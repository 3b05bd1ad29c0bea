#include "app/window_layout.h"

#include "platform/gbk_literal.h"

namespace app {
namespace {

using platform::ControlKind;
using platform::ControlLayout;
using platform::gbk;

ControlLayout control(const char* name, ControlKind kind, int x, int y, int width, int height,
                      const char* caption = "", const char* parent = "") {
    ControlLayout c;
    c.name = name;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    c.caption = gbk(caption);
    c.parent = parent;
    return c;
}

ControlLayout dropDown(const char* name, int x, int y, std::initializer_list<const char*> items, int selected) {
    ControlLayout c = control(name, ControlKind::DropDown, x, y, 104, 20);
    for (const char* item : items) c.items.push_back(gbk(item));
    c.selected = selected;
    return c;
}

platform::WindowLayout buildMainWindowLayout() {
    platform::WindowLayout w;
    w.name = "mainWindow";
    w.width = 1019;
    w.height = 655;
    w.fixedSize = true;
    w.programIcon = true;
    w.closingEndsProgram = true;
    ControlLayout list = control("resultList", ControlKind::List, 8, 112, 760, 472);
    list.columns = {{gbk("编号"), 50},   {gbk("关键词"), 100},     {gbk("展现指数"), 100}, {gbk("点击指数"), 100},
                    {gbk("点击率"), 100}, {gbk("点击转化率"), 100}, {gbk("市场均价"), 100}, {gbk("竞争度"), 150}};
    w.controls = {
        control("keywordBox", ControlKind::EditBox, 13, 17, 280, 36),
        control("queryButton", ControlKind::Button, 313, 14, 112, 40, "开始查询"),
        control("exportButton", ControlKind::Button, 442, 12, 112, 40, "导出数据"),
        control("exportLabel", ControlKind::Label, 560, 14, 208, 40),
        control("loginButton", ControlKind::Button, 12, 70, 120, 32, "登录直通车"),
        control("rangeLabel", ControlKind::Label, 143, 80, 64, 16, "获取时间段："),
        dropDown("rangeCombo", 216, 79, {"昨天", "前天", "过去一周"}, 0),
        dropDown("delayCombo", 333, 79, {"无延时", "延时3秒", "延时5秒"}, 1),
        control("progressBar", ControlKind::ProgressBar, 444, 80, 540, 16),
        list,
        control("wordListGroup", ControlKind::GroupBox, 774, 106, 216, 478, "删除词表及操作"),
        control("deleteWordsBox", ControlKind::EditBox, 6, 24, 200, 390, "", "wordListGroup"),
        control("filterButton", ControlKind::Button, 7, 421, 96, 40, "筛选", "wordListGroup"),
        control("dedupeButton", ControlKind::Button, 111, 422, 96, 40, "去重", "wordListGroup"),
        control("statusLabel", ControlKind::Label, 8, 592, 776, 24),
    };
    return w;
}

platform::WindowLayout buildLoginWindowLayout() {
    platform::WindowLayout w;
    w.name = "loginWindow";
    w.caption = gbk("登录直通车");
    w.width = 1197;
    w.height = 624;
    w.controls = {
        // Wider than the window on both sides, so the page's centred form sits in the middle.
        control("loginBrowser", ControlKind::Browser, -200, 8, 1472, 480),
        control("loginDoneButton", ControlKind::Button, 384, 504, 352, 40, "登录成功点我"),
    };
    return w;
}

}  // namespace

const platform::WindowLayout& mainWindowLayout() {
    static const platform::WindowLayout layout = buildMainWindowLayout();
    return layout;
}

const platform::WindowLayout& loginWindowLayout() {
    static const platform::WindowLayout layout = buildLoginWindowLayout();
    return layout;
}

}  // namespace app
