#include "app/main_window.h"

#include <system_error>
#include <thread>

#include "app/startup_tasks.h"
#include "app/window_layout.h"
#include "platform/controls.h"
#include "platform/gbk_literal.h"
#include "research/export.h"
#include "research/keyword_query.h"
#include "research/list_actions.h"
#include "research/login_window.h"
#include "research/shared_state.h"
#include "research/word_list.h"

namespace app {
namespace {

using platform::gbk;

// A worker as the handlers start it: its own thread, never joined; it ends with its task or with the
// process. A thread that cannot start makes the click do nothing.
void startWorker(void (*task)()) {
    try {
        std::thread(task).detach();
    } catch (const std::system_error&) {
    }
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
}

MainWindow::~MainWindow() { research::mainControls() = {}; }

void MainWindow::windowCreated() {
    research::createLocks();
    startWorker(&showUseCounts);
    startWorker(&checkUpdateNotice);
}

void MainWindow::onQueryClicked() {
    // The caption of the login button is the login state.
    if (platform::controlText(research::mainControls().loginButton) == gbk("登录直通车")) {
        platform::showMessage(gbk("请您先登录直通车"));
        return;
    }
    startWorker(&research::runKeywordQuery);
}

void MainWindow::onFilterClicked() { startWorker(&research::filterWordList); }

void MainWindow::onDedupeClicked() { startWorker(&research::dedupeWordList); }

void MainWindow::onLoginClicked() { research::openLoginWindow(loginWindowLayout()); }

void MainWindow::onExportClicked() {
    const research::MainControls& c = research::mainControls();
    research::exportList(c.resultList, c.progressBar, c.exportLabel, c.fileDialog);
}

}  // namespace app
