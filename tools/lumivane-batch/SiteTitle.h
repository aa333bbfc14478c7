#pragma once

#include <string>

namespace lumivane::batch {

/// The title the page gave itself: empty when it has none and the engine
/// named it by its address instead (the address without "http://", or a
/// file's name), so a report does not show the address twice.
std::string siteTitle(const std::string& title, const std::string& finalUrl);

} // namespace lumivane::batch
