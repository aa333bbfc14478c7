#pragma once

#include "snapshot/Bitmap32.h"

#include <string>

namespace lumivane {

/// A format a thumbnail can be written in.
struct ThumbnailFormat {
    /// The file name's extension, dot included.
    const char* extension;
    /// Offered by the desktop; the batch program offers every format.
    bool desktop;
    /// Writes the file; the quality counts for jpg and webp only.
    void (*write)(const std::string& fileName, const Bitmap32& thumbnail, int quality);
};

/// The format the file name's extension names (from its last dot, compared
/// exactly, case included); nullptr for any other extension.
const ThumbnailFormat* thumbnailFormatOf(const std::string& fileName);

/// Writes the thumbnail in the desktop's format the extension selects: ".bmp",
/// ".jpg" (quality 90) or ".gif". Any other extension writes nothing. The
/// target is replaced only by a complete file; raises as the chosen writer does.
void writeThumbnail(const std::string& fileName, const Bitmap32& thumbnail);

/// As above, in any format, jpg and webp at the given quality.
void writeThumbnail(const std::string& fileName, const Bitmap32& thumbnail, int quality);

} // namespace lumivane
