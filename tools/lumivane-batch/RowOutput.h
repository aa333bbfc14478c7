#pragma once

#include "tools/lumivane-batch/ThumbnailPrint.h"

#include <string>

namespace lumivane {
class WebBrowser;
}

namespace lumivane::batch {

struct BatchSettings;
struct PlannedRow;

/// Captures the browser's page, whose view is `viewHeight` CSS pixels tall,
/// through the desktop's own capture: the page image (see captureSizes) is
/// shrunk to the thumbnail size and written by the file's extension; with
/// page images on, the page image itself goes to <page images>/<ID>.bmp.
/// Raises lumivane::Error with the reason when there is no page or a file
/// cannot be written. Returns the thumbnail's print.
ThumbnailPrint writeRowOutput(
    WebBrowser& browser, const BatchSettings& settings, const PlannedRow& row, int viewHeight);

} // namespace lumivane::batch
