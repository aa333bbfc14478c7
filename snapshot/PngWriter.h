#pragma once

#include "snapshot/Bitmap32.h"

#include <string>

namespace lumivane {

/// Writes the bitmap as a lossless 8-bit RGB PNG. The target is replaced only
/// by a complete file. Raises "PNG error: <libpng's message>" or
/// "Cannot create file "<path>". <reason>".
void writePng(const std::string& fileName, const Bitmap32& bitmap);

} // namespace lumivane
