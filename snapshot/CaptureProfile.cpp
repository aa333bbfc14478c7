/*
 * Turns capture options and the files they name into engine settings. A profile gets the user
 * agent, the cookies, and the injected scripts. The constructor builds those scripts once from the
 * style sheet, the page script and the filter's cosmetic rules. A page gets a CaptureRequests
 * interceptor for headers and blocking, and an answer to certificate errors. prepareProfile must
 * run before a profile's pages load, and preparePage before its page loads. scopedHidingCall later
 * builds the call that applies host-scoped hiding rules to a page and its frames.
 */
#include "snapshot/CaptureProfile.h"

#include "snapshot/AdFilter.h"
#include "snapshot/CaptureRequests.h"
#include "snapshot/ConsentSelectors.h"
#include "snapshot/PageInjection.h"
#include "ui/QtText.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

namespace lumivane {

namespace {

// A host-only cookie is set for its host's address; a domain cookie names
// its domain with a leading dot.
std::pair<QNetworkCookie, QUrl> engineCookie(const FileCookie& cookie)
{
    // Name and value are passed to the engine as UTF-8.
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
    // An expiry of 0 sets no expiration date, which leaves a session cookie.
    if (cookie.expires != 0)
        engine.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires));
    // The origin's scheme follows the secure flag so that a secure cookie is set for an https
    // address.
    const QUrl origin(QString(cookie.secure ? "https://" : "http://") + host + "/");
    return {engine, origin};
}

QString styleSheetOf(const CaptureOptions& options, const CaptureFiles& files)
{
    std::vector<std::string> hide = options.hide;
    std::string style = files.style;
    // The consent selectors are added after the user's own hide selectors, and the scroll-release
    // text goes before the style file's text.
    if (options.hideConsent) {
        hide.insert(hide.end(), consentSelectors().begin(), consentSelectors().end());
        style = consentScrollRelease() + style;
    }
    return captureStyleSheet(hide, style);
}

} // namespace

// The cosmetic rules are passed as null when there is no filter.
CaptureProfile::CaptureProfile(
    const CaptureOptions& options, const CaptureFiles& files, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_cookies(files.cookies)
    , m_adFilter(files.adFilter)
    , m_scripts(captureScripts(styleSheetOf(options, files), toQt(files.script),
          files.adFilter ? &files.adFilter->cosmetic : nullptr))
{
}

CaptureProfile::~CaptureProfile() = default;

void CaptureProfile::prepareProfile(QWebEngineProfile& profile) const
{
    if (!m_options.userAgent.empty())
        profile.setHttpUserAgent(toQt(m_options.userAgent));
    for (const QWebEngineScript& script : m_scripts)
        profile.scripts()->insert(script);
    setCookies(profile);
}

void CaptureProfile::setCookies(QWebEngineProfile& profile) const
{
    // Cookies are set in the file's order.
    for (const FileCookie& cookie : m_cookies) {
        const auto [engine, origin] = engineCookie(cookie);
        profile.cookieStore()->setCookie(engine, origin);
    }
}

void CaptureProfile::preparePage(
    QWebEnginePage& page, std::function<void(const QUrl&)> frameRequested) const
{
    // An interceptor is installed only when there are headers or a filter. The page is its parent,
    // so it goes away with the page.
    if (!m_options.headers.empty() || m_adFilter) {
        OriginHeaders::Headers headers;
        for (const auto& [name, value] : m_options.headers)
            headers.append({toQt(name).toUtf8(), toQt(value).toUtf8()});
        auto* requests = new CaptureRequests(headers, m_adFilter, &page);
        page.setUrlRequestInterceptor(requests);
        // The interceptor may run off the page's thread.
        connect(
            requests, &CaptureRequests::frameBlocked, &page,
            [&page](const QUrl& url) {
                // The collapse script runs in the application world, apart from the page's own
                // scripts.
                page.runJavaScript(collapseFrameCall(url), QWebEngineScript::ApplicationWorld);
            },
            Qt::QueuedConnection);
        connect(requests, &CaptureRequests::frameRequested, &page, std::move(frameRequested),
            Qt::QueuedConnection);
    }
    connect(&page, &QWebEnginePage::certificateError, &page,
        [insecure = m_options.insecure](QWebEngineCertificateError error) {
            if (insecure)
                error.acceptCertificate();
            else
                error.rejectCertificate();
        });
}

QString CaptureProfile::scopedHidingCall(const QUrl& url, const QSet<QString>& frameHosts) const
{
    // Without a filter, no host-scoped rules exist and the call is empty.
    if (!m_adFilter)
        return {};
    // As a document's location.hostname spells it: international names in ASCII.
    const QString pageHost = url.host(QUrl::FullyEncoded);
    // The page's host comes first; frame hosts follow in the set's unspecified order, with the
    // page's own host left out.
    QStringList hosts {pageHost};
    for (const QString& host : frameHosts)
        if (host != pageHost)
            hosts.append(host);
    // The qualified name calls the free function, not this member of the same name.
    return lumivane::scopedHidingCall(m_adFilter->cosmetic, hosts);
}

} // namespace lumivane
