#pragma once

#include "snapshot/OriginHeaders.h"

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <memory>

namespace lumivane {

struct AdFilter;

/// The one request interceptor of a capture page (a page takes only one):
/// the user's headers for the row's origin, and the blocking of what the
/// filter lists block. The page itself is never blocked, so a row is never
/// an error for a rule's sake.
class CaptureRequests : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    /// No headers and no filter leave requests as they are.
    CaptureRequests(
        OriginHeaders::Headers headers, std::shared_ptr<const AdFilter> adFilter, QObject* parent);
    ~CaptureRequests() override;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    /// A frame's document was blocked; the frame would show an error page.
    void frameBlocked(const QUrl& url);
    /// A frame's document was asked for and not blocked (with a filter only).
    void frameRequested(const QUrl& url);

private:
    const std::unique_ptr<OriginHeaders> m_headers;
    const std::shared_ptr<const AdFilter> m_adFilter;
};

} // namespace lumivane
