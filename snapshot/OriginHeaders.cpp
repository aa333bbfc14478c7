#include "snapshot/OriginHeaders.h"

#include <QMutexLocker>
#include <QWebEngineUrlRequestInfo>

namespace lumivane {

namespace {

QUrl originOf(const QUrl& url)
{
    return url.adjusted(
        QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host()
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

OriginHeaders::OriginHeaders(Headers headers)
    : m_headers(std::move(headers))
{
}

void OriginHeaders::apply(QWebEngineUrlRequestInfo& info)
{
    QMutexLocker lock(&m_mutex);
    // The page's own load of a row starts the row's origin; a redirect or a
    // navigation the page starts keeps it.
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
        && info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped)
        m_origin = originOf(info.requestUrl());
    if (m_origin.isEmpty() || !sameOrigin(info.requestUrl(), m_origin))
        return;
    for (const auto& [name, value] : m_headers)
        info.setHttpHeader(name, value);
}

} // namespace lumivane
