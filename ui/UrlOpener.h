#pragma once

#include <functional>
#include <string>

namespace lumivane {

/// Opens a URL outside the program; widgets take one so tests can record the calls.
using UrlOpener = std::function<void(const std::string& url)>;

/// Hands the URL to the desktop's handler (the shell's "open" on it) as it is: the openers
/// below decide what may go there.
void launchWithDesktop(const std::string& url);

/// The desktop's handler for the URL. Only http:, https: and mailto: URLs are opened; an
/// empty one opens nothing, any other is refused and logged.
void openWithDesktop(const std::string& url);

/// Opens a "file:" URL of the folder itself or of a regular file inside it (links resolved)
/// through `launch`; any other URL is refused and logged.
void openInFolder(
    const std::string& url, const std::string& folder, const UrlOpener& launch = launchWithDesktop);

/// The "file:" URL of a local path, escaped as URLs are.
std::string fileUrlOf(const std::string& path);

} // namespace lumivane
