#pragma once

#include <string>

namespace lumivane {

/// The file-name rules of a thumbnail, for the desktop runner and the batch alike.

/// `<folder>/<id>.<ext>`, joined without any change.
std::string thumbnailFileName(
    const std::string& folder, const std::string& id, const std::string& ext);

/// Something that is not a folder exists under that name.
bool thumbnailExists(const std::string& fileName);

/// An ID names a file directly inside the folder only without a "/" (an ID
/// such as "../x" would write outside it).
bool thumbnailIdUsable(const std::string& id);

} // namespace lumivane
