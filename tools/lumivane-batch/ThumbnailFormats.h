#pragma once

#include "snapshot/Bitmap32.h"

#include <string>

namespace lumivane::batch {

/// Writes the thumbnail in the format its extension names: the desktop's
/// ".bmp", ".jpg" and ".gif", plus ".png" and ".webp"; jpg and webp at the
/// given quality. Raises as the chosen writer does.
void writeBatchThumbnail(const std::string& fileName, const Bitmap32& thumbnail, int quality);

} // namespace lumivane::batch
