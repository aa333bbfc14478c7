/*
 * Picks a thumbnail writer by how the file name ends; any name not ending in ".png", ".webp" or
 * ".jpg" goes to the general thumbnail writer.
 */
#include "tools/lumivane-batch/ThumbnailFormats.h"

#include "snapshot/JpegWriter.h"
#include "snapshot/PngWriter.h"
#include "snapshot/ThumbnailWriter.h"
#include "snapshot/WebpWriter.h"

namespace lumivane::batch {

void writeBatchThumbnail(const std::string& fileName, const Bitmap32& thumbnail, int quality)
{
    // ends_with is case-sensitive, so "x.PNG" takes the last branch.
    if (fileName.ends_with(".png"))
        writePng(fileName, thumbnail);
    else if (fileName.ends_with(".webp"))
        writeWebp(fileName, thumbnail, quality);
    else if (fileName.ends_with(".jpg"))
        writeJpeg(fileName, thumbnail, quality);
    else
        writeThumbnail(fileName, thumbnail);
}

} // namespace lumivane::batch
