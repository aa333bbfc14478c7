#include "tools/lumivane-batch/RetryRule.h"

#include <algorithm>
#include <charconv>

namespace lumivane::batch {

namespace {

// The browser's network error number, which its failure text ends with: "... (-102)".
std::optional<int> networkError(const std::string& reason)
{
    const auto open = reason.rfind("(-");
    if (open == std::string::npos || reason.back() != ')')
        return std::nullopt;
    int code = 0;
    const char* first = reason.data() + open + 1;
    const char* last = reason.data() + reason.size() - 1;
    const auto [end, error] = std::from_chars(first, last, code);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return code;
}

} // namespace

bool transientFailure(std::optional<int> httpStatus, const std::string& reason)
{
    if (httpStatus)
        return *httpStatus == 429 || *httpStatus == 502 || *httpStatus == 503 || *httpStatus == 504;
    // Timed out (-7), connection closed, reset, refused, aborted, failed (-100 to -104),
    // connection timed out (-118), empty answer (-324).
    constexpr int transient[] = {-7, -100, -101, -102, -103, -104, -118, -324};
    const auto code = networkError(reason);
    return code
        && std::find(std::begin(transient), std::end(transient), *code) != std::end(transient);
}

int retryBackoffMs(int attempt)
{
    return std::min(30000, 1000 << std::clamp(attempt - 2, 0, 5));
}

} // namespace lumivane::batch
