#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace lumivane {

/// Adds the user's headers to the requests of one page that go to the
/// origin of the address the page was told to load, and to no other, so a
/// credential never reaches a third party, nor a site a redirect leads to.
class OriginHeaders : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    OriginHeaders(Headers headers, QObject* parent);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const Headers m_headers;
    QMutex m_mutex;
    QUrl m_origin;
};

} // namespace lumivane
