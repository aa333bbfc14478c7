#pragma once

#include "snapshot/Bitmap32.h"

#include <string>

namespace lumivane {

/// Writes the bitmap as a lossy WebP of the given quality (1 to 100). The
/// target is replaced only by a complete file. Raises "WebP error #<n>" with
/// libwebp's error code, or "Cannot create file "<path>". <reason>".
void writeWebp(const std::string& fileName, const Bitmap32& bitmap, int quality);

} // namespace lumivane
