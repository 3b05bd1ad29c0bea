#include "app/main_window.h"

#include <string>
#include <system_error>
#include <thread>

#include "app/startup_tasks.h"
#include "app/window_layout.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "research/export.h"
#include "research/keyword_query.h"
#include "research/list_actions.h"
#include "research/login_window.h"
#include "research/query_run.h"
#include "research/shared_state.h"
#include "research/word_list.h"

namespace app {
namespace {

using platform::gbk;

// A worker as the handlers start it: its own thread, never joined; it ends with its task or with the
// process. A thread that cannot start makes the click do nothing; false then.
bool startWorker(void (*task)()) {
    try {
        std::thread(task).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// The close question: rows that no export holds, and a run that may still bring more.
bool mayClose() {
    const research::MainControls& c = research::mainControls();
    const int rows = research::unexportedRows(c.resultList);
    if (rows == 0) return true;
    const std::string count = std::to_string(rows);
    return platform::askYesNo(research::queryRunUnderWay()
                                  ? gbk("查询尚未结束，列表中有 ") + count + gbk(" 行尚未导出。确定要退出吗？")
                                  : gbk("列表中有 ") + count + gbk(" 行尚未导出。确定要退出吗？"));
}

}  // namespace

MainWindow::MainWindow() : window_(mainWindowLayout()) {
    research::MainControls& c = research::mainControls();
    c.mainWindow = window_.handle();
    c.keywordBox = window_.control("keywordBox");
    c.queryButton = window_.control("queryButton");
    c.exportButton = window_.control("exportButton");
    c.exportLabel = window_.control("exportLabel");
    c.loginButton = window_.control("loginButton");
    c.rangeCombo = window_.control("rangeCombo");
    c.delayCombo = window_.control("delayCombo");
    c.progressBar = window_.control("progressBar");
    c.resultList = window_.list("resultList");
    c.deleteWordsBox = window_.control("deleteWordsBox");
    c.filterButton = window_.control("filterButton");
    c.dedupeButton = window_.control("dedupeButton");
    c.statusLabel = window_.control("statusLabel");
    c.fileDialog = &fileDialog_;

    window_.onClick("queryButton", [this] { onQueryClicked(); });
    window_.onClick("exportButton", [this] { onExportClicked(); });
    window_.onClick("loginButton", [this] { onLoginClicked(); });
    window_.onClick("filterButton", [this] { onFilterClicked(); });
    window_.onClick("dedupeButton", [this] { onDedupeClicked(); });
    c.resultList->setActions(research::wordListActions());
    window_.onCloseRequest(&mayClose);
}

MainWindow::~MainWindow() { research::mainControls() = {}; }

void MainWindow::windowCreated() {
    research::createLocks();
    startWorker(&showUseCounts);
    startWorker(&checkUpdateNotice);
}

void MainWindow::onQueryClicked() {
    // During a run the button stops it; a second run never waits behind the first.
    if (research::queryRunUnderWay()) {
        research::requestQueryStop();
        return;
    }
    // The caption of the login button is the login state.
    if (platform::controlText(research::mainControls().loginButton) == gbk("登录直通车")) {
        platform::showMessage(gbk("请您先登录直通车"));
        return;
    }
    if (research::beginQueryRun() && !startWorker(&research::runKeywordQuery)) research::endQueryRun();
}

void MainWindow::onFilterClicked() { startWorker(&research::filterWordList); }

void MainWindow::onDedupeClicked() { startWorker(&research::dedupeWordList); }

void MainWindow::onLoginClicked() { research::openLoginWindow(loginWindowLayout()); }

void MainWindow::onExportClicked() {
    const research::MainControls& c = research::mainControls();
    if (research::queryRunUnderWay() &&
        !platform::askYesNo(gbk("查询尚未结束，现在导出只包含已查到的 ") + std::to_string(c.resultList->rowCount()) +
                            gbk(" 行。仍要导出吗？"))) {
        return;
    }
    research::exportList(c.resultList, c.progressBar, c.exportLabel, c.fileDialog);
}

}  // namespace app
