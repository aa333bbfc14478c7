#pragma once

#include <string>
#include <vector>

namespace lumivane {

/// The selectors of the consent overlays the program ships
/// (data/consent-selectors.txt, built in).
const std::vector<std::string>& consentSelectors();

/// CSS that releases the scroll lock a consent overlay leaves on the page.
const std::string& consentScrollRelease();

} // namespace lumivane
