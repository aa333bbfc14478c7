#pragma once

#include "snapshot/CaptureFiles.h"
#include "snapshot/CaptureOptions.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWebEngineScript>

#include <functional>
#include <memory>

class QUrl;
class QWebEnginePage;
class QWebEngineProfile;

namespace lumivane {

/// What the capture options make of the profiles and pages of unattended
/// captures: the user agent, the cookies of a cookies file and the scripts
/// that change every page on each profile; the headers for the row's origin,
/// the blocking of the filter lists' requests and the answer to certificate
/// errors on each page.
class CaptureProfile : public QObject {
    Q_OBJECT
public:
    CaptureProfile(const CaptureOptions& options, const CaptureFiles& files, QObject* parent);
    ~CaptureProfile() override;

    /// Sets up a new profile before any of its pages loads: the cookie store
    /// takes the cookies in the order given, before the page's first request.
    void prepareProfile(QWebEngineProfile& profile) const;
    /// Gives the profile's cookie store the cookies file's cookies again.
    void setCookies(QWebEngineProfile& profile) const;
    /// Sets up a new page before it loads anything; `frameRequested` hears
    /// the address of each frame document the page asks for.
    void preparePage(QWebEnginePage& page, std::function<void(const QUrl&)> frameRequested) const;
    /// What gives a page that loaded `url`, and its frames of `frameHosts`
    /// (in ASCII, as QUrl::FullyEncoded spells them), the filter lists' rules
    /// scoped to their hosts; empty when none apply.
    QString scopedHidingCall(const QUrl& url, const QSet<QString>& frameHosts) const;

private:
    CaptureOptions m_options;
    std::vector<FileCookie> m_cookies;
    std::shared_ptr<const AdFilter> m_adFilter;
    QList<QWebEngineScript> m_scripts;
};

} // namespace lumivane
