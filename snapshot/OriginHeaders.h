#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QUrl>

class QWebEngineUrlRequestInfo;

namespace lumivane {

/// Adds the user's headers to the requests of one page that go to the
/// origin of the address the page was told to load, and to no other, so a
/// credential never reaches a third party, nor a site a redirect leads to.
class OriginHeaders {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit OriginHeaders(Headers headers);

    /// Sees every request of the page, in the order the page makes them.
    void apply(QWebEngineUrlRequestInfo& info);

private:
    const Headers m_headers;
    QMutex m_mutex;
    QUrl m_origin;
};

} // namespace lumivane
