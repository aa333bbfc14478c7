#include "snapshot/CaptureProfile.h"

#include "snapshot/OriginHeaders.h"
#include "snapshot/PageInjection.h"
#include "ui/QtText.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

#include <utility>

namespace lumivane {

namespace {

// A host-only cookie is set for its host's address; a domain cookie names
// its domain with a leading dot.
std::pair<QNetworkCookie, QUrl> engineCookie(const FileCookie& cookie)
{
    QNetworkCookie engine(toQt(cookie.name).toUtf8(), toQt(cookie.value).toUtf8());
    QString host = toQt(cookie.domain);
    const bool domain = cookie.includeSubdomains || host.startsWith(QLatin1Char('.'));
    if (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    if (domain)
        engine.setDomain(QLatin1Char('.') + host);
    engine.setPath(toQt(cookie.path));
    engine.setSecure(cookie.secure);
    engine.setHttpOnly(cookie.httpOnly);
    if (cookie.expires != 0)
        engine.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires));
    const QUrl origin(QString(cookie.secure ? "https://" : "http://") + host + "/");
    return {engine, origin};
}

} // namespace

CaptureProfile::CaptureProfile(
    const CaptureOptions& options, const CaptureFiles& files, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_profile(new QWebEngineProfile(this))
{
    if (!options.userAgent.empty())
        m_profile->setHttpUserAgent(toQt(options.userAgent));
    for (const QWebEngineScript& script :
        captureScripts(captureStyleSheet(options.hide, files.style)))
        m_profile->scripts()->insert(script);
    QWebEngineCookieStore* store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CaptureProfile::cookieAdded);
    m_cookiesPending = static_cast<int>(files.cookies.size());
    for (const FileCookie& cookie : files.cookies) {
        const auto [engine, origin] = engineCookie(cookie);
        store->setCookie(engine, origin);
    }
}

CaptureProfile::~CaptureProfile() = default;

void CaptureProfile::preparePage(QWebEnginePage& page)
{
    if (!m_options.headers.empty()) {
        OriginHeaders::Headers headers;
        for (const auto& [name, value] : m_options.headers)
            headers.append({toQt(name).toUtf8(), toQt(value).toUtf8()});
        page.setUrlRequestInterceptor(new OriginHeaders(headers, &page));
    }
    connect(&page, &QWebEnginePage::certificateError, &page,
        [insecure = m_options.insecure](QWebEngineCertificateError error) {
            if (insecure)
                error.acceptCertificate();
            else
                error.rejectCertificate();
        });
}

void CaptureProfile::whenReady(std::function<void()> ready)
{
    if (m_cookiesPending <= 0) {
        ready();
        return;
    }
    m_ready = std::move(ready);
    // A cookie the store refuses is never announced: go on without it.
    QTimer::singleShot(cookiesTimeoutMs, this, [this] {
        m_cookiesPending = 0;
        cookieAdded();
    });
}

void CaptureProfile::cookieAdded()
{
    if (--m_cookiesPending > 0 || !m_ready)
        return;
    std::exchange(m_ready, nullptr)();
}

} // namespace lumivane
