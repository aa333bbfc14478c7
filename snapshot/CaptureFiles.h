#pragma once

#include "snapshot/CookiesFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumivane {

struct AdFilter;
struct CaptureOptions;

/// What the files named by the capture options hold, read once before the
/// first page loads.
struct CaptureFiles {
    std::vector<FileCookie> cookies;
    std::string style;
    std::string script;
    std::shared_ptr<const AdFilter> adFilter; ///< none without filter lists
};

/// Raises CaptureOptionError naming the option of a file that cannot be read
/// or, for cookies, parsed, and for --block-ads lists not found in
/// blockAdsFolders() of the XDG_DATA_DIRS environment variable.
CaptureFiles readCaptureFiles(const CaptureOptions& options, std::int64_t now);

} // namespace lumivane
