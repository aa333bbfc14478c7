#pragma once

#include "tools/lumivane-batch/ThumbnailPrint.h"

#include <optional>
#include <string>

namespace lumivane::batch {

/// What a row's page showed and how long each part of its capture took, for the reports.
struct PageFacts {
    /// Of the main document; none when the page came from no HTTP answer.
    std::optional<int> httpStatus;
    std::string finalUrl; ///< after redirects
    std::string title; ///< empty when the page has none
    /// From navigation to the page image drawn, before scaling and writing.
    std::optional<long long> captureMillis;
    /// From navigation to the main document's load finished (the last, after redirects).
    std::optional<long long> loadMillis;
    /// From the main load finished to the page ready for capture, the user's delay included.
    std::optional<long long> settleMillis;
    /// Grabbing the page image, shrinking it, encoding and writing the files.
    std::optional<long long> writeMillis;
    /// What the browser's readiness waited for last ("idle", "fonts", "cap"...), as the
    /// browser names it; empty when it does not tell.
    std::string settledBy;
    /// Of the thumbnail written.
    std::optional<ThumbnailPrint> thumbnail;
    /// What went wrong that did not stop the capture (the user's script failed).
    std::string warning;
};

} // namespace lumivane::batch
