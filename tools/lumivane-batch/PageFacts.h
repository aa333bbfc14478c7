#pragma once

#include <optional>
#include <string>

namespace lumivane::batch {

/// What the browser told about a row's page, for the reports.
struct PageFacts {
    /// Of the main document; none when the page came from no HTTP answer.
    std::optional<int> httpStatus;
    std::string finalUrl; ///< after redirects
    std::string title;
    /// From navigation to the page image drawn, before scaling and writing.
    std::optional<long long> captureMillis;
    /// What went wrong that did not stop the capture (the user's script failed).
    std::string warning;
};

} // namespace lumivane::batch
