#include "platform/linux/embedded_browser.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkCookie>
#include <QResizeEvent>
#include <QSslCertificate>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/certificate_trust.h"
#include "platform/linux/curl_handles.h"
#include "platform/ui_bridge.h"
#include "platform/linux/widgets.h"

namespace platform {
namespace {

// The cookies of the shared profile, kept current from the store's notifications in the order the
// browser set them.
class CookieJar {
public:
    void add(const QNetworkCookie& cookie) {
        std::lock_guard lock(mutex_);
        for (QNetworkCookie& kept : cookies_) {
            if (kept.hasSameIdentifier(cookie)) {
                kept = cookie;
                return;
            }
        }
        cookies_.push_back(cookie);
    }
    void remove(const QNetworkCookie& cookie) {
        std::lock_guard lock(mutex_);
        std::erase_if(cookies_, [&](const QNetworkCookie& kept) { return kept.hasSameIdentifier(cookie); });
    }
    std::vector<QNetworkCookie> all() const {
        std::lock_guard lock(mutex_);
        return cookies_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QNetworkCookie> cookies_;
};

CookieJar& jar() {
    static CookieJar* instance = new CookieJar;
    return *instance;
}

// One off-the-record profile (no storage name) for the run; it belongs to the application, so it
// outlives every page that uses it.
QWebEngineProfile* sharedProfile() {
    static QWebEngineProfile* profile = [] {
        // The engine starts with its first profile: SSLKEYLOGFILE must be gone from the environment
        // before it could read the variable.
        curlReady();
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineCookieStore* store = p->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, p,
                         [](const QNetworkCookie& cookie) { jar().add(cookie); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, p,
                         [](const QNetworkCookie& cookie) { jar().remove(cookie); });
        return p;
    }();
    return profile;
}

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// True when the certificate names `host`, an IP address or a DNS name, as the browser compares them.
bool namesHost(X509* certificate, const std::string& host) {
    const int address = X509_check_ip_asc(certificate, host.c_str(), 0);
    if (address != -2) return address == 1;  // -2: the host is no IP address
    return X509_check_host(certificate, host.data(), host.size(), 0, nullptr) == 1;
}

// True when `authorityPem` issued and signed the certificate `der`, and the certificate names `host`
// and holds at this moment: all that the browser checks but the authority, which it does not know.
bool acceptableForDemo(const QByteArray& der, const std::string& authorityPem, const std::string& host) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    Certificate certificate(d2i_X509(nullptr, &bytes, der.size()), X509_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> pem(
        BIO_new_mem_buf(authorityPem.data(), static_cast<int>(authorityPem.size())), BIO_free);
    if (!certificate || !pem) return false;
    Certificate authority(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr), X509_free);
    return authority && X509_check_issued(authority.get(), certificate.get()) == X509_V_OK &&
           X509_verify(certificate.get(), X509_get0_pubkey(authority.get())) == 1 &&
           namesHost(certificate.get(), host) &&
           X509_cmp_current_time(X509_get0_notBefore(certificate.get())) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(certificate.get())) > 0;
}

// The browser asks when a page's certificate leads to no root it trusts. Only a demo or test
// executable trusts an authority of its own (the simulator's): a certificate that authority signed,
// and wrong in nothing else, is accepted. The browser names one error only, and "authority invalid"
// ranks before a wrong name or date, so those are checked here. Every other certificate keeps the
// browser's own error page.
void answerCertificateError(QWebEngineCertificateError error) {
    const std::string& authority = trustedCertificateAuthority();
    const QList<QSslCertificate> chain = error.certificateChain();
    if (!authority.empty() && error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
        error.isOverridable() && !chain.isEmpty() &&
        acceptableForDemo(chain.first().toDer(), authority, error.url().host().toStdString()))
        error.acceptCertificate();
}

bool domainMatches(const QString& cookieDomain, const QString& host) {
    if (cookieDomain.isEmpty()) return false;
    if (cookieDomain.startsWith(QLatin1Char('.'))) {
        const QString bare = cookieDomain.mid(1);
        return host.compare(bare, Qt::CaseInsensitive) == 0 ||
               host.endsWith(cookieDomain, Qt::CaseInsensitive);
    }
    return host.compare(cookieDomain, Qt::CaseInsensitive) == 0;
}

}  // namespace

EmbeddedBrowser::EmbeddedBrowser(QWidget* parent) : QWidget(parent), view_(new QWebEngineView(this)) {
    // The page is the view's child and goes with it, before the shared profile.
    auto* page = new QWebEnginePage(sharedProfile(), view_);
    connect(page, &QWebEnginePage::certificateError, page, &answerCertificateError);
    view_->setPage(page);
    connect(view_, &QWebEngineView::loadFinished, this, [this] { ++finishedLoads_; });
}

EmbeddedBrowser::~EmbeddedBrowser() = default;

void EmbeddedBrowser::open(std::string_view address) { view_->setUrl(QUrl(toQString(address))); }

void openAddress(Control* browser, std::string_view address) {
    onUiThread([&] {
        if (auto* shown = widget<EmbeddedBrowser>(browser)) shown->open(address);
    });
}

std::string EmbeddedBrowser::currentAddress() const { return fromQString(view_->url().toString()); }

void EmbeddedBrowser::runScript(const QString& script, std::function<void(const QString&)> done) {
    view_->page()->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
        if (done) done(result.toString());
    });
}

void EmbeddedBrowser::resizeEvent(QResizeEvent* event) {
    view_->setGeometry(0, 0, event->size().width(), event->size().height());
}

std::string readBrowserCookies(std::string_view address, bool includeHttpOnly) {
    const QUrl url(toQString(address));
    const QString host = url.host();
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::string text;
    for (const QNetworkCookie& cookie : jar().all()) {
        if (!domainMatches(cookie.domain(), host)) continue;
        if (!cookie.path().isEmpty() && cookie.path() != QLatin1String("/")) continue;
        if (cookie.isSecure() && !secure) continue;
        if (!cookie.isSessionCookie() && cookie.expirationDate().toUTC() <= now) continue;
        if (cookie.isHttpOnly() && !includeHttpOnly) continue;
        if (!text.empty()) text += "; ";
        text += cookie.name().toStdString();
        text += '=';
        text += cookie.value().toStdString();
    }
    return text;
}

}  // namespace platform
