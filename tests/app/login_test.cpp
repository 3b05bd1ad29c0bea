// The whole login in the real embedded browser against the simulated platform: the seller logs in in
// the page, the program takes over the browser's cookies and fetches the session token.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "platform/certificate_trust.h"
#include "platform/dialogs.h"
#include "platform/linux/embedded_browser.h"
#include "platform/gbk_literal.h"
#include "platform/linux/widgets.h"
#include "research/login_window.h"
#include "research/shared_state.h"
#include "sim/accounts.h"
#include "tests/support/find_widget.h"
#include "tests/support/https_test_servers.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_hosts.h"
#include "tests/support/wait.h"

namespace {

using platform::gbk;

using testing_support::findWidget;

QWidget* loginWindow() { return findWidget("loginWindow"); }

// The files under `folder`, but for the system's shared certificate database (~/.pki/nssdb), which the
// web engine creates empty at its first HTTPS connection, as every program on it does, and which holds
// nothing of the run.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.startsWith(folder + QStringLiteral("/.pki"))) files << file;
    }
    files.sort();
    return files;
}

// The text of the page that `browser` shows now; "" when it could not be read.
std::string pageText(platform::EmbeddedBrowser& browser) {
    std::string page;
    bool read = false;
    browser.runScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                      [&](const QString& text) {
                          page = text.toStdString();
                          read = true;
                      });
    testing_support::waitFor([&] { return read; });
    return page;
}

// The browser's own error page, which it shows where a certificate is refused, names the error.
bool isBrowserErrorPage(const std::string& page, std::string_view error) {
    return page.find("This site can’t be reached") != std::string::npos &&
           page.find(error) != std::string::npos;
}

// The file that SSLKEYLOGFILE names as the process starts, removed before anything could write it.
const std::string keyLogFile = [] {
    const char* file = std::getenv("SSLKEYLOGFILE");
    if (file == nullptr) return std::string();
    std::remove(file);
    return std::string(file);
}();

class LoginTest : public testing::Test {
protected:
    void SetUp() override {
        platform::clearShownMessages();
        window_ = std::make_unique<app::MainWindow>();
        window_->window().show();
    }
    void TearDown() override {
        if (QWidget* open = loginWindow()) open->close();
        testing_support::waitFor([] { return loginWindow() == nullptr; });
    }

    void pointAt(const testing_support::SimProcess& sim) {
        testing_support::testHosts().backendHost = sim.platformHost();
        testing_support::testHosts().cookieHost = "127.0.0.1";
    }

    platform::EmbeddedBrowser* openBrowser() {
        QTest::mouseClick(findWidget<QPushButton>("loginButton"), Qt::LeftButton);
        QWidget* window = loginWindow();
        if (window == nullptr) return nullptr;
        auto* browser = window->findChild<platform::EmbeddedBrowser*>("loginBrowser");
        const bool loaded = testing_support::waitFor([&] { return browser->finishedLoads() >= 1; });
        return loaded ? browser : nullptr;
    }

    // Fills in and submits the page's form as the seller would.
    static bool logInInPage(platform::EmbeddedBrowser* browser) {
        const int loads = browser->finishedLoads();
        browser->runScript(QString::fromUtf8("document.getElementById('username').value = '%1';"
                                             "document.getElementById('password').value = '%2';"
                                             "document.getElementById('submit').click();")
                               .arg(QString::fromUtf8(sim::kDemoUser.data(), sim::kDemoUser.size()),
                                    QString::fromUtf8(sim::kDemoPassword.data(), sim::kDemoPassword.size())));
        return testing_support::waitFor([&] {
            return browser->finishedLoads() > loads &&
                   platform::readBrowserCookies("https://127.0.0.1", true).find("cookie2=") != std::string::npos;
        });
    }

    static void clickDone() {
        platform::queueMessageAnswer(platform::Answer::Ok);
        QTest::mouseClick(loginWindow()->findChild<QPushButton*>("loginDoneButton"), Qt::LeftButton);
    }

    std::string loginCaption() const {
        return platform::controlText(findWidget<QPushButton>("loginButton"));
    }

    std::unique_ptr<app::MainWindow> window_;
};

TEST_F(LoginTest, SellerLogsInInTheBrowserAndTheProgramTakesOverTheSession) {
    const QString home = QDir::homePath();
    const QStringList homeBefore = filesUnder(home);
    testing_support::SimProcess sim;
    pointAt(sim);

    platform::EmbeddedBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    QWidget* window = loginWindow();
    EXPECT_EQ(window->size(), QSize(1197, 624));
    EXPECT_EQ(browser->geometry(), QRect(-200, 8, 1472, 480));
    auto* done = window->findChild<QPushButton*>("loginDoneButton");
    EXPECT_EQ(done->geometry(), QRect(384, 504, 352, 40));
    EXPECT_EQ(done->text(), QString::fromUtf8("登录成功点我"));
    EXPECT_EQ(browser->currentAddress(), "https://" + sim.platformHost() + "/");

    // A second click brings the open window to the front instead of opening another.
    QTest::mouseClick(findWidget<QPushButton>("loginButton"), Qt::LeftButton);
    EXPECT_EQ(loginWindow(), window);

    // Before the seller has logged in in the page.
    clickDone();
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("登录失败 请检查")});
    EXPECT_EQ(loginWindow(), window);
    EXPECT_EQ(loginCaption(), gbk("登录直通车"));
    EXPECT_EQ(research::sessionToken().get(), "");

    ASSERT_TRUE(logInInPage(browser));
    platform::clearShownMessages();
    clickDone();
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("登录成功 ")});
    EXPECT_EQ(loginCaption(), gbk("登录成功"));
    EXPECT_TRUE(testing_support::waitFor([] { return loginWindow() == nullptr; }));

    const std::string cookies = research::sessionCookies().get();
    const auto at = cookies.find("cookie2=");
    ASSERT_NE(at, std::string::npos) << cookies;
    const std::string session = cookies.substr(at + 8, 32);
    EXPECT_EQ(research::sessionToken().get(), sim::tokenForSession(session));
    EXPECT_EQ(cookies.find("=deleted"), std::string::npos) << cookies;
    EXPECT_NE(cookies.find(std::string(sim::kSpacedCookie) + "="), std::string::npos) << cookies;
    for (size_t i = 1; i < cookies.size(); ++i) {
        if (cookies[i] == ' ') {
            EXPECT_EQ(cookies[i - 1], ';') << "a blank inside a cookie: " << cookies;
        }
    }

    // A failed login after a successful one keeps the caption but drops the token.
    openBrowser();
    ASSERT_NE(loginWindow(), nullptr);
    testing_support::testHosts().backendHost = "127.0.0.1:1";
    platform::clearShownMessages();
    clickDone();
    EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("登录失败 请检查")});
    EXPECT_EQ(loginCaption(), gbk("登录成功"));
    EXPECT_EQ(research::sessionToken().get(), "");

    // Nothing of the browser reached the disk, nor did the secrets of its TLS sessions (those of the
    // login page included) or the transport's go to a file the environment names.
    EXPECT_EQ(filesUnder(home), homeBefore);
    if (!keyLogFile.empty()) {
        EXPECT_EQ(std::getenv("SSLKEYLOGFILE"), nullptr);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(keyLogFile))) << keyLogFile;
    }
}

// The confirmation lets window events run while it asks for the token: the seller may close the
// login window and click the login button meanwhile. The window of the running confirmation opens
// again, is not ended under its own click, and the success closes it.
TEST_F(LoginTest, ReopenedWhileTheLoginIsConfirmed) {
    testing_support::SimProcess sim;
    pointAt(sim);
    platform::EmbeddedBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(logInInPage(browser));
    QWidget* window = loginWindow();
    bool reopened = false;
    // The first events that run after the click are those of the confirmation's request.
    QTimer::singleShot(0, [&] {
        loginWindow()->close();
        QTest::mouseClick(findWidget<QPushButton>("loginButton"), Qt::LeftButton);
        reopened = loginWindow() == window;
    });
    clickDone();
    EXPECT_TRUE(reopened);
    EXPECT_EQ(platform::shownMessages().back(), gbk("登录成功 "));
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_EQ(loginCaption(), gbk("登录成功"));
    // The next click opens a new window on the home page.
    ASSERT_NE(openBrowser(), nullptr);
    EXPECT_NE(loginWindow(), nullptr);
}

TEST_F(LoginTest, ALongCookieTextStillLogsIn) {
    testing_support::SimProcess sim({"--long-cookies"});
    pointAt(sim);
    platform::EmbeddedBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(logInInPage(browser));
    EXPECT_GT(platform::readBrowserCookies("https://127.0.0.1", false).size(), 3000u);
    clickDone();
    EXPECT_EQ(platform::shownMessages().back(), gbk("登录成功 "));
    EXPECT_FALSE(research::sessionToken().get().empty());
    EXPECT_GT(research::sessionCookies().get().size(), 3000u);
}

}  // namespace

namespace {

// The platform answers the login info without a token, or with the token as its last field (no
// "," after it): the login fails, whatever the cookies.
TEST_F(LoginTest, AnAnswerWithoutAFollowedTokenFails) {
    for (const char* fault : {"info:no-token", "info:token-last"}) {
        testing_support::SimProcess sim({"--fault", fault});
        pointAt(sim);
        platform::EmbeddedBrowser* browser = openBrowser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(logInInPage(browser));
        platform::clearShownMessages();
        clickDone();
        EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("登录失败 请检查")}) << fault;
        EXPECT_NE(loginWindow(), nullptr);
        EXPECT_EQ(research::sessionToken().get(), "");
        loginWindow()->close();
        testing_support::waitFor([] { return loginWindow() == nullptr; });
    }
}

}  // namespace

namespace {

// What the product meets when a certificate leads to no root it trusts (here: the simulator's own,
// once this process trusts no extra authority, as the product never does): the browser shows its own
// error page instead of the platform's (which would log the seller in at once here), and the login
// fails with its usual message.
TEST_F(LoginTest, AnUntrustedCertificateShowsTheBrowsersErrorAndTheLoginFails) {
    const std::string authority = platform::trustedCertificateAuthority();
    platform::trustCertificateAuthority("");
    testing_support::SimProcess sim({"--login-on-home-page"});
    // By a name of the certificate that no other test uses: the browser remembers for the run a
    // certificate it accepted for a host.
    testing_support::testHosts().backendHost = "localhost:" + std::to_string(sim.httpsPort());
    testing_support::testHosts().cookieHost = "localhost";
    platform::EmbeddedBrowser* browser = openBrowser();
    const std::string page = browser != nullptr ? pageText(*browser) : "";
    platform::clearShownMessages();
    if (browser != nullptr) clickDone();
    const std::vector<std::string> shown = platform::shownMessages();
    platform::trustCertificateAuthority(authority);

    ASSERT_NE(browser, nullptr);
    ASSERT_FALSE(page.empty()) << "the page was never read";
    EXPECT_TRUE(isBrowserErrorPage(page, "ERR_CERT_AUTHORITY_INVALID")) << page;
    EXPECT_EQ(page.find(sim::kDemoUser), std::string::npos) << page;
    EXPECT_EQ(shown, std::vector<std::string>{gbk("登录失败 请检查")});
    EXPECT_EQ(research::sessionToken().get(), "");
    EXPECT_EQ(loginCaption(), gbk("登录直通车"));
}

}  // namespace

namespace {

// The demo's override of a certificate error checks all that the browser checks but the authority: a
// certificate that the trusted authority signed for this host and within its dates loads the page;
// one for another host, an expired one, or one signed by none of it keeps the browser's error page.
TEST(DemoCertificateOverride, AcceptsOnlyWhatIsWrongInItsAuthorityAlone) {
    const std::string simAuthority = platform::trustedCertificateAuthority();
    const testing_support::HttpsTestServers& servers = testing_support::httpsTestServers();
    ASSERT_TRUE(servers.ready()) << servers.problem();
    const std::string testAuthority = platform::trustedCertificateAuthority();
    using testing_support::HttpsServer;
    const struct {
        const char* name;
        HttpsServer server;
        bool loads;
    } cases[] = {{"trusted", HttpsServer::trusted, true},
                 {"otherHost", HttpsServer::otherHost, false},
                 {"expired", HttpsServer::expired, false},
                 {"selfSigned", HttpsServer::selfSigned, false}};
    for (const auto& c : cases) {
        platform::trustCertificateAuthority(testAuthority);
        platform::EmbeddedBrowser browser;
        browser.open(servers.url(c.server));
        const bool loaded = testing_support::waitFor([&] { return browser.finishedLoads() >= 1; });
        const std::string page = loaded ? pageText(browser) : "";
        platform::trustCertificateAuthority(simAuthority);
        ASSERT_TRUE(loaded) << c.name;
        // The page echoes the request's cookies: those that the browser keeps for 127.0.0.1 from
        // the tests before.
        if (c.loads)
            EXPECT_TRUE(page.starts_with("page cookie=") && page.ends_with(" authorization= body="))
                << c.name;
        else
            EXPECT_TRUE(isBrowserErrorPage(page, "ERR_CERT_")) << c.name << ": " << page;
    }
}

}  // namespace
