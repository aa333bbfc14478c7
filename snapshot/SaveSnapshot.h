#pragma once

#include <functional>
#include <string>

namespace lumivane {

class Bitmap32;
class WebBrowser;

/// The sizes a capture uses, read from the settings at every call.
struct SnapshotSizes {
    int browserWidth = 0;
    int browserHeight = 0;
    int thumbWidth = 0;
    int thumbHeight = 0;
};

/// Writes a thumbnail file; by default writeThumbnail, by the extension.
using ThumbnailWrite = std::function<void(const std::string& fileName, const Bitmap32& thumbnail)>;

/// What a capture writes besides the thumbnail, and how.
struct SnapshotOutput {
    /// Where the page image itself goes as a BMP; empty for nowhere.
    std::string pageImageFile;
    /// How the thumbnail is written; empty for writeThumbnail.
    ThumbnailWrite writeThumbnail;
};

/// Draws the browser's loaded page into a white page image of the browser's
/// size, shrinks it to the thumbnail size and writes it in the format of the
/// file name's extension. No document writes nothing and is no error; every
/// other failure raises, with both images released. Both programs capture
/// through here.
void SaveSnapshot(WebBrowser& browser, const SnapshotSizes& sizes, const std::string& fileName,
    const SnapshotOutput& output = {});

} // namespace lumivane
