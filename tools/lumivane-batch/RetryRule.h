#pragma once

#include <optional>
#include <string>

namespace lumivane::batch {

/// Whether a failed load may well succeed when tried again a little later:
/// HTTP 429, 502, 503 and 504, and a connection that was refused, reset,
/// closed or timed out. A missing page, a name that does not resolve, a
/// download or an unknown scheme fail the same way every time.
bool transientFailure(std::optional<int> httpStatus, const std::string& reason);

/// The wait before the given attempt (2 for the first retry): 1 s, doubling
/// up to 30 s.
int retryBackoffMs(int attempt);

} // namespace lumivane::batch
