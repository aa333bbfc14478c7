#pragma once

#include <functional>
#include <string>

namespace lumivane {

/// Opens a URL outside the program; widgets take one so tests can record the calls.
using UrlOpener = std::function<void(const std::string& url)>;

/// The desktop's handler for the URL (the shell's "open" on it). Only http:, https: and
/// mailto: URLs are opened; an empty one opens nothing, any other is refused and logged.
void openWithDesktop(const std::string& url);

} // namespace lumivane
