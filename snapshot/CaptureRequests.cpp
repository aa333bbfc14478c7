/*
 * Intercepts each request of a page. It first adds the configured headers through OriginHeaders.
 * It then asks the ad filter whether to block the request, using the request URL, the first-party
 * URL and a RequestType mapped from the engine's resource type. Top-level documents are never
 * checked. For frame documents it emits frameBlocked or frameRequested, so listeners hear of each
 * frame the filter blocks or lets through.
 */
#include "snapshot/CaptureRequests.h"

#include "snapshot/AdFilter.h"

#include <QWebEngineUrlRequestInfo>

namespace lumivane {

namespace {

RequestType requestType(QWebEngineUrlRequestInfo::ResourceType type)
{
    using Info = QWebEngineUrlRequestInfo;
    // Several engine types share one filter type, for example workers count as scripts; any type
    // not listed becomes requestOther.
    switch (type) {
    case Info::ResourceTypeMainFrame:
        return requestDocument;
    case Info::ResourceTypeSubFrame:
        return requestSubdocument;
    case Info::ResourceTypeStylesheet:
        return requestStylesheet;
    case Info::ResourceTypeScript:
    case Info::ResourceTypeWorker:
    case Info::ResourceTypeSharedWorker:
        return requestScript;
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFavicon:
        return requestImage;
    case Info::ResourceTypeFontResource:
        return requestFont;
    case Info::ResourceTypeObject:
    case Info::ResourceTypePluginResource:
        return requestObject;
    case Info::ResourceTypeMedia:
        return requestMedia;
    case Info::ResourceTypeXhr:
        return requestXmlHttpRequest;
    case Info::ResourceTypePing:
    case Info::ResourceTypeCspReport:
        return requestPing;
    case Info::ResourceTypeWebSocket:
        return requestWebSocket;
    default:
        return requestOther;
    }
}

} // namespace

CaptureRequests::CaptureRequests(
    OriginHeaders::Headers headers, std::shared_ptr<const AdFilter> adFilter, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_headers(headers.isEmpty() ? nullptr : std::make_unique<OriginHeaders>(std::move(headers)))
    , m_adFilter(std::move(adFilter))
{
}

CaptureRequests::~CaptureRequests() = default;

void CaptureRequests::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (m_headers)
        m_headers->apply(info);
    const RequestType type = requestType(info.resourceType());
    // Headers are still applied to a main-frame document even though it is never checked for
    // blocking.
    if (!m_adFilter || type == requestDocument)
        return;
    const QByteArray url = info.requestUrl().toEncoded();
    const QByteArray pageUrl = info.firstPartyUrl().toEncoded();
    // The views point into the encoded byte arrays, which live until the end of the function.
    const std::string_view urlText(url.constData(), static_cast<std::size_t>(url.size()));
    const std::string_view pageText(pageUrl.constData(), static_cast<std::size_t>(pageUrl.size()));
    if (!m_adFilter->network.blocks({urlText, pageText, type})) {
        if (type == requestSubdocument)
            emit frameRequested(info.requestUrl());
        return;
    }
    // Blocks only what the filter matched; a blocked frame's URL is then emitted so its element
    // can be collapsed.
    info.block(true);
    if (type == requestSubdocument)
        emit frameBlocked(info.requestUrl());
}

} // namespace lumivane
