#include "snapshot/LoadInfo.h"

#include "ui/QtText.h"

#include <QWebEngineLoadingInfo>

namespace lumivane {

std::string loadFailureText(const QWebEngineLoadingInfo& info)
{
    const std::string code = std::to_string(info.errorCode());
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return "HTTP " + code;
    const std::string text = fromQt(info.errorString());
    if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain)
        return "certificate not accepted: " + text + " (" + code + ") (--insecure accepts it)";
    if (!text.empty())
        return text + " (" + code + ")";
    return info.errorCode() ? "load failed (" + code + ")" : "the page failed to load";
}

// The engine gives the main document's status in the HTTP domain, for a
// success as for an error, and a made-up 200 for file: pages.
int httpStatusOf(const QWebEngineLoadingInfo& info)
{
    const QString scheme = info.url().scheme();
    if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return 0;
    return info.errorCode();
}

} // namespace lumivane
