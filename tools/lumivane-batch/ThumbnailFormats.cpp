#include "tools/lumivane-batch/ThumbnailFormats.h"

#include "snapshot/JpegWriter.h"
#include "snapshot/PngWriter.h"
#include "snapshot/ThumbnailWriter.h"
#include "snapshot/WebpWriter.h"

namespace lumivane::batch {

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size()
        && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

void writeBatchThumbnail(const std::string& fileName, const Bitmap32& thumbnail, int quality)
{
    if (endsWith(fileName, ".png"))
        writePng(fileName, thumbnail);
    else if (endsWith(fileName, ".webp"))
        writeWebp(fileName, thumbnail, quality);
    else if (endsWith(fileName, ".jpg"))
        writeJpeg(fileName, thumbnail, quality);
    else
        writeThumbnail(fileName, thumbnail);
}

} // namespace lumivane::batch
