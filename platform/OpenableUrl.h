#pragma once

#include <string_view>

namespace lumivane {

/// True for a URL another program may be asked to open: one starting with "http:" or
/// "https:" (any letter case), or "mailto:" when allowMailto, and holding no control
/// character. Anything else, above all a text starting with "-" that a browser would take
/// for an option, is refused.
bool isOpenableUrl(std::string_view url, bool allowMailto);

/// isOpenableUrl, telling stderr about a refused URL.
bool allowOpening(std::string_view url, bool allowMailto);

} // namespace lumivane
