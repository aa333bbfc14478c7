/*
 * Converts a run's settings into pixel sizes for one capture: the view height for a full page, and
 * the page image and thumbnail at the capture scale.
 */
#include "tools/lumivane-batch/CaptureSizes.h"

#include "tools/lumivane-batch/BatchSettings.h"

#include <algorithm>
#include <cmath>

namespace lumivane::batch {

int fullPageViewHeight(const BatchSettings& settings, long long documentHeight)
{
    const int scale = settings.capture.scale;
    const long long tallest = std::max(settings.capture.fullPageMax / scale, 1);
    return static_cast<int>(std::min(
        std::max(documentHeight, static_cast<long long>(settings.browserHeight)), tallest));
}

SnapshotSizes captureSizes(const BatchSettings& settings, int viewHeight)
{
    const int scale = settings.capture.scale;
    SnapshotSizes sizes {settings.browserWidth * scale, viewHeight * scale, settings.thumbWidth,
        settings.thumbHeight};
    if (settings.capture.fullPage) {
        // Example: a 1280-wide browser at scale 2 is 2560 wide. An 8000-pixel image height with a
        // 320-wide thumbnail then gives 320*8000/2560 = 1000.
        const double height
            = static_cast<double>(sizes.browserHeight) * sizes.thumbWidth / sizes.browserWidth;
        sizes.thumbHeight = std::max(static_cast<int>(std::lround(height)), 1);
    }
    return sizes;
}

} // namespace lumivane::batch
