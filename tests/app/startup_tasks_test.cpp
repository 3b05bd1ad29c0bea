// The startup tasks against a counter and a notice page served on loopback.

#include "app/startup_tasks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/main_window.h"
#include "platform/dialogs.h"
#include "platform/gbk_literal.h"
#include "platform/shell_open.h"
#include "platform/linux/widgets.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_hosts.h"
#include "tests/support/wait.h"

namespace {

using platform::gbk;

class StartupTasksTest : public testing::Test {
protected:
    void SetUp() override {
        server_.server().Get("/count1/count.asp", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            counterQuery_ = request.get_param_value("id") + "|" + request.get_param_value("sx") + "|" +
                            request.get_param_value("ys");
            response.set_content(page_, "text/html");
        });
        server_.server().Get("/ruanjian/kz.html", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            response.set_content(page_, "text/html");
        });
        server_.start();
        auto& hosts = testing_support::testHosts();
        hosts.counterHost = hosts.noticeHost = server_.host();
        hosts.counterAccount = "4711";
        platform::setShellOpenObserver([this](const std::string& target) {
            std::lock_guard lock(mutex_);
            opened_.push_back(target);
        });
        window_ = std::make_unique<app::MainWindow>();
        window_->window().show();
        platform::clearShownMessages();
    }
    // Clears the observer so that later tests open addresses through the system again.
    void TearDown() override { platform::setShellOpenObserver({}); }

    void servePage(std::string page) {
        std::lock_guard lock(mutex_);
        page_ = std::move(page);
    }
    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    // Runs a task on a worker, as the window-created handler does, and waits for its end.
    static void runOnWorker(void (*task)()) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            task();
            done = true;
        });
        EXPECT_TRUE(testing_support::waitFor([&] { return done.load(); }));
        worker.join();
    }

    // Guards page_, counterQuery_ and opened_, which the server's handler threads, the shell-open
    // observer and the test thread all touch; server_ is declared after them, so it is destroyed
    // first and no handler outlives them.
    std::mutex mutex_;
    std::string page_;
    std::string counterQuery_;
    std::vector<std::string> opened_;
    testing_support::HttpTestServer server_;
    // The main window as Qt shows it.
    QWidget* shown() const { return platform::widget(window_->window().handle()); }

    std::unique_ptr<app::MainWindow> window_;
};

// Builds the expected window title: a fixed caption, today's count after one label, the total
// after another; the counts are empty when the page lacks them.
QString caption(const char* today, const char* total) {
    return QString::fromUtf8("Quorvik            今日使用次数：") + QString::fromUtf8(today) +
           QString::fromUtf8("   累计使用人数：") + QString::fromUtf8(total);
}

TEST_F(StartupTasksTest, CaptionShowsTheCountsAsCutOut) {
    struct Case {
        const char* page;  // UTF-8 here, served as code page 936
        const char* today;
        const char* total;
    };
    // A count runs from just after its label to the next '&'. In the third case the first '&'
    // comes after 3456, so today's count becomes "12 累计访问：3456". A page without the today label
    // leaves that count empty.
    const Case cases[] = {
        {"document.write('今天访问：12&累计访问：3456&')", "12", "3456"},
        {"累计访问：3456&", "", "3456"},
        {"今天访问：12 累计访问：3456&", "12 累计访问：3456", "3456"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        servePage(gbk(c.page));
        runOnWorker(&app::showUseCounts);
        EXPECT_EQ(shown()->windowTitle(), caption(c.today, c.total)) << c.page;
    }
    // Checks the id, sx and ys query parameters of the last counter request, joined by '|'; the id
    // is the counterAccount set in SetUp.
    EXPECT_EQ(counterQuery_, "4711|1|43");
}

TEST_F(StartupTasksTest, UnreachableCounterLeavesEmptyNumbers) {
    // Port 1 on loopback refuses the connection, so the request fails instead of timing out.
    testing_support::testHosts().counterHost = "127.0.0.1:1";
    runOnWorker(&app::showUseCounts);
    EXPECT_EQ(shown()->windowTitle(), caption("", ""));
}

TEST_F(StartupTasksTest, NoticeAsksForAnUpdate) {
    struct Case {
        const char* page;
        std::vector<std::string> opened;
        bool closes;
    };
    // When gx is exactly "1" and followed by '&', the window closes whether or not the address is
    // opened. An address is opened only for http or https. It is normalised first: the scheme is
    // lowercased, the default port 443 and the fragment are dropped, and an empty path becomes
    // "/". A lowercase gx, an added blank or a missing '&' leaves the window open.
    const Case cases[] = {
        {"gx=1&tz=http://example.test/new&", {"http://example.test/new"}, true},
        {"gx=1&tz=HTTPS://example.test:443/new?v=2#top&", {"https://example.test/new?v=2"}, true},
        {"gx=1&tz=http://example.test:8080&", {"http://example.test:8080/"}, true},
        // Quotes, blanks and control characters could pass as more than one address to the system.
        {"gx=1&tz=http://example.test/a\" \"C:\\x.exe&", {}, true},
        {"gx=1&tz=http://example.test/a b&", {}, true},
        {"gx=1&tz=http://example.test/a'b&", {}, true},
        {"gx=1&tz=http://example.test/a\tb&", {}, true},
        {"gx=1&tz=http://example.test/a\x7f&", {}, true},
        // Addresses that would open a local file or start a local program are not opened.
        {"gx=1&tz=file:///etc/passwd&", {}, true},
        {"gx=1&tz=/usr/bin/xterm&", {}, true},
        {"gx=1&tz=C:\\Windows\\calc.exe&", {}, true},
        {"gx=1&tz=javascript:alert(1)&", {}, true},
        {"gx=1&tz=httpx://example.test&", {}, true},
        {"gx=1&", {}, true},
        {"gx=0&tz=http://example.test/new&", {}, false},
        {"GX=1&tz=http://example.test/new&", {}, false},
        {"gx= 1&tz=http://example.test/new&", {}, false},
        {"gx=1", {}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        // Reopens the window, because an earlier case may have closed it.
        window_->window().show();
        opened_.clear();
        servePage(c.page);
        runOnWorker(&app::checkUpdateNotice);
        EXPECT_EQ(opened(), c.opened) << c.page;
        EXPECT_EQ(shown()->isVisible(), !c.closes) << c.page;
        EXPECT_EQ(window_->window().isOpen(), !c.closes) << c.page;
    }
    // An address that was opened, or not opened on purpose, is not shown.
    EXPECT_TRUE(platform::shownMessages().empty());
}

// Qt's offscreen platform, on which the tests run, has no program for any address: the open fails
// as it does on a system without a default browser. The seller sees the address in a box, and the
// program closes once the box is answered.
TEST_F(StartupTasksTest, ANoticeTheSystemCannotOpenShowsItsAddressFirst) {
    // Without an observer the open goes to the offscreen platform and fails, which leads to the
    // message box.
    platform::setShellOpenObserver({});
    servePage("gx=1&tz=http://example.test/new?v=2&");
    QString boxText;
    bool windowOpenWhileShown = false;
    bool appModal = false;
    // Plays the seller. Every 10 ms on the main thread it looks for a visible modal QMessageBox.
    // When it finds one, it records the box's text, whether the window is still visible and the
    // box's modality, then accepts the box so the task can go on.
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        boxText = box->text();
        windowOpenWhileShown = shown()->isVisible();
        appModal = box->windowModality() == Qt::ApplicationModal;
        box->accept();
    });
    person.start(10);
    runOnWorker(&app::checkUpdateNotice);
    // The box shows the text with '\n', while the message kept by platform::shownMessages below
    // has "\r\n" and is GBK encoded.
    EXPECT_EQ(boxText, QString::fromUtf8("有新版本，但无法打开下载网址，请手动打开：\nhttp://example.test/new?v=2"));
    // The window must still be visible while the box is up; it closes only after the box is
    // answered.
    EXPECT_TRUE(windowOpenWhileShown);
    EXPECT_TRUE(appModal);
    EXPECT_FALSE(shown()->isVisible());
    EXPECT_FALSE(window_->window().isOpen());
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("有新版本，但无法打开下载网址，请手动打开：\r\nhttp://example.test/new?v=2")});
}

TEST_F(StartupTasksTest, UnreachableNoticeChangesNothing) {
    testing_support::testHosts().noticeHost = "127.0.0.1:1";
    // When the notice cannot be fetched, nothing is opened and the window stays visible.
    runOnWorker(&app::checkUpdateNotice);
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(shown()->isVisible());
}

}  // namespace
