#pragma once

#include "snapshot/CaptureFiles.h"
#include "snapshot/CaptureOptions.h"
#include "tools/lumivane-batch/BatchOptions.h"

#include <string>

namespace lumivane {
class IniFile;
}

namespace lumivane::batch {

/// Pixels per side the browser and the thumbnail may have: larger pages do not
/// fit the engine's surfaces, and N of them would not fit in memory.
inline constexpr int maxSide = 8192;
/// Pixels per side of the page image at the run's scale (a full page's
/// height has its own maximum).
inline constexpr int maxPageImageSide = 16384;

/// Everything a run uses, decided once before the first page loads.
struct BatchSettings {
    std::string folder;
    int browserWidth = 0;
    int browserHeight = 0;
    int thumbWidth = 0;
    int thumbHeight = 0;
    bool keepAspect = true;
    bool skip = true;
    int linkType = 0;
    std::string ext;
    int quality = 90; ///< for jpg and webp
    int timeoutMs = 0; ///< per page, from navigation to capture
    std::string pageImages; ///< empty: no page images
    CaptureOptions capture;
    CaptureFiles captureFiles;
    /// Notes for the user, such as a thumbnail height the aspect formula replaced.
    std::vector<std::string> notes;
};

/// The desktop program's settings rules over config.ini, with the options
/// given applied on top in the same order. Raises UsageError for an empty
/// folder, a missing thumbnail height with the aspect lock off, and sizes of
/// 0 or above maxSide, wherever they came from, and page images that would
/// replace BMP thumbnails of the same name, and a scale that makes the
/// page image larger than maxPageImageSide. Capture options come from
/// config.ini's [Capture] section with the options given on top (a repeatable
/// one given replaces the section's list); their files are read here, and a
/// bad value or an unreadable file is a UsageError as well.
BatchSettings resolveSettings(const BatchOptions& options, const IniFile& config);

} // namespace lumivane::batch
