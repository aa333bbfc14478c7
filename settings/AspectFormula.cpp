/*
 * Computes the thumbnail height that keeps the browser's aspect ratio with a fixed rounding order:
 * the ratio is rounded to double, the product is kept in 64-bit-significand long double, and the
 * result is truncated.
 */
#include "settings/AspectFormula.h"

#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
    "The aspect formula and the downscaler need long double with a 64-bit significand "
    "(x87 extended precision); this platform's long double is another format.");

namespace lumivane {

std::optional<int> aspectHeight(int thumbWidth, int browserWidth, int browserHeight)
{
    if (browserWidth == 0)
        return std::nullopt;
    // For 300/900 the nearest double lies just below 1/3, so the product with 600 is just under
    // 200 and truncates to 199.
    const double ratio = static_cast<double>(
        static_cast<long double>(thumbWidth) / static_cast<long double>(browserWidth));
    const long double product = static_cast<long double>(ratio) * browserHeight;
    const long double truncated = std::trunc(product);
    // The range is checked before the cast, since converting an out-of-range value to int is
    // undefined.
    if (!std::isfinite(truncated) || truncated > std::numeric_limits<int>::max()
        || truncated < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(truncated);
}

} // namespace lumivane
