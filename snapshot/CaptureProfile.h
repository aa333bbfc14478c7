#pragma once

#include "snapshot/CaptureFiles.h"
#include "snapshot/CaptureOptions.h"

#include <QObject>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;

namespace lumivane {

/// The browser profile of unattended captures, set up from the capture
/// options: the user agent, the cookies of a cookies file, the scripts that
/// change every page and, per page, the headers for the row's origin and the
/// answer to certificate errors. Pages of this profile must go before it.
class CaptureProfile : public QObject {
    Q_OBJECT
public:
    /// How long the cookie store may take to take the file's cookies.
    static constexpr int cookiesTimeoutMs = 10000;

    CaptureProfile(const CaptureOptions& options, const CaptureFiles& files, QObject* parent);
    ~CaptureProfile() override;

    QWebEngineProfile* profile() const { return m_profile; }
    /// Sets up a new page of this profile before it loads anything.
    void preparePage(QWebEnginePage& page);
    /// Calls `ready` once the cookie store holds the file's cookies (the
    /// store is asynchronous), at once when there are none.
    void whenReady(std::function<void()> ready);

private:
    void cookieAdded();

    CaptureOptions m_options;
    QWebEngineProfile* m_profile;
    int m_cookiesPending = 0;
    std::function<void()> m_ready;
};

} // namespace lumivane
