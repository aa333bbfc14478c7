#pragma once

#include "snapshot/SaveSnapshot.h"

namespace lumivane::batch {

struct BatchSettings;

/// The view height in CSS pixels that shows a document `documentHeight` CSS
/// pixels tall whole: at least the browser's height, and at most what keeps
/// the page image within the full-page maximum (never less than one pixel).
int fullPageViewHeight(const BatchSettings& settings, long long documentHeight);

/// The page image and the thumbnail of a capture whose view is `viewHeight`
/// CSS pixels tall. The page image has the run's scale; a full-page
/// thumbnail is the thumbnail width wide with the page image's aspect.
SnapshotSizes captureSizes(const BatchSettings& settings, int viewHeight);

} // namespace lumivane::batch
