/*
 * Picks a thumbnail format from a fixed table by the file name's extension and calls its writer.
 * The two-argument writeThumbnail accepts only desktop entries, at desktopJpegQuality; the
 * three-argument one accepts any entry, at the caller's quality.
 */
#include "snapshot/ThumbnailWriter.h"

#include "snapshot/BmpWriter.h"
#include "snapshot/GifWriter.h"
#include "snapshot/JpegWriter.h"
#include "snapshot/PngWriter.h"
#include "snapshot/WebpWriter.h"

namespace lumivane {

namespace {

// The lambdas drop the quality for writers that take none; they capture nothing, so they convert
// to the plain function pointer.
const ThumbnailFormat formats[] = {
    {".bmp", true,
        [](const std::string& name, const Bitmap32& image, int) { writeBmp(name, image); }},
    {".jpg", true, writeJpeg},
    {".gif", true,
        [](const std::string& name, const Bitmap32& image, int) { writeGif(name, image); }},
    {".png", false,
        [](const std::string& name, const Bitmap32& image, int) { writePng(name, image); }},
    {".webp", false, writeWebp},
};

} // namespace

const ThumbnailFormat* thumbnailFormatOf(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return nullptr;
    // Taken from the last dot: "a.tar.jpg" gives ".jpg", while "dir.x/file" gives ".x/file", which
    // matches no entry.
    const std::string extension = fileName.substr(dot);
    for (const auto& format : formats) {
        if (extension == format.extension)
            return &format;
    }
    return nullptr;
}

void writeThumbnail(const std::string& fileName, const Bitmap32& thumbnail)
{
    if (const auto* format = thumbnailFormatOf(fileName); format && format->desktop)
        format->write(fileName, thumbnail, desktopJpegQuality);
}

void writeThumbnail(const std::string& fileName, const Bitmap32& thumbnail, int quality)
{
    if (const auto* format = thumbnailFormatOf(fileName))
        format->write(fileName, thumbnail, quality);
}

} // namespace lumivane
