/*
 * Builds a thumbnail's path from folder, ID and extension, tells whether a non-folder entry
 * already has that path, and rejects IDs containing a slash.
 */
#include "snapshot/ThumbnailFile.h"

#include <filesystem>

namespace lumivane {

std::string thumbnailFileName(
    const std::string& folder, const std::string& id, const std::string& ext)
{
    return folder + "/" + id + "." + ext;
}

bool thumbnailExists(const std::string& fileName)
{
    std::error_code ignored;
    // Any lookup error leaves a status for which exists() is false, so the file counts as absent.
    const auto found = std::filesystem::status(fileName, ignored);
    return std::filesystem::exists(found) && !std::filesystem::is_directory(found);
}

bool thumbnailIdUsable(const std::string& id)
{
    return id.find('/') == std::string::npos;
}

} // namespace lumivane
