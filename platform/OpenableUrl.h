#pragma once

#include <string>
#include <string_view>

namespace lumivane {

/// True for a URL another program may be asked to open: one starting with "http:" or
/// "https:" (any letter case), or "mailto:" when allowMailto, and holding no control
/// character. Anything else, above all a text starting with "-" that a browser would take
/// for an option, is refused.
bool isOpenableUrl(std::string_view url, bool allowMailto);

/// isOpenableUrl, telling stderr about a refused URL.
bool allowOpening(std::string_view url, bool allowMailto);

/// True for a "file:" URL of the folder itself or of a regular file inside it, compared after
/// resolving links and "..": a file replaced by a link out of the folder is refused, and so is
/// anything that is missing, a device, a subfolder, or not a plain local file URL.
bool isOpenableFileUrl(std::string_view url, const std::string& folder);

/// isOpenableFileUrl, telling stderr about a refused URL.
bool allowOpeningInFolder(std::string_view url, const std::string& folder);

} // namespace lumivane
