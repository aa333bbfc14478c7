#pragma once

#include "snapshot/CookiesFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

struct CaptureOptions;

/// What the files named by the capture options hold, read once before the
/// first page loads.
struct CaptureFiles {
    std::vector<FileCookie> cookies;
    std::string style;
    std::string script;
};

/// Raises CaptureOptionError naming the option of a file that cannot be read
/// or, for cookies, parsed.
CaptureFiles readCaptureFiles(const CaptureOptions& options, std::int64_t now);

} // namespace lumivane
