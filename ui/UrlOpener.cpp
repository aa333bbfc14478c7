/*
 * Hands URLs to the desktop only after allowOpening or allowOpeningInFolder accepts them;
 * fileUrlOf builds the file: URL of a local path.
 */
#include "ui/UrlOpener.h"

#include "platform/OpenableUrl.h"
#include "ui/QtText.h"

#include <QDesktopServices>
#include <QUrl>

namespace lumivane {

void launchWithDesktop(const std::string& url)
{
    QDesktopServices::openUrl(QUrl(toQt(url)));
}

void openWithDesktop(const std::string& url)
{
    // An empty URL is skipped before the check is made.
    if (!url.empty() && allowOpening(url, true))
        launchWithDesktop(url);
}

void openInFolder(const std::string& url, const std::string& folder, const UrlOpener& launch)
{
    if (allowOpeningInFolder(url, folder))
        launch(url);
}

std::string fileUrlOf(const std::string& path)
{
    // FullyEncoded percent-escapes the path, and the result comes back through fromQt's default,
    // UTF-8.
    return fromQt(QUrl::fromLocalFile(toQt(path)).toString(QUrl::FullyEncoded));
}

} // namespace lumivane
