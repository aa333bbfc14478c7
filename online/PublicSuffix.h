#pragma once

#include <string>

namespace lumivane {

/// Whether a lower-case domain is a public suffix ("com", "co.uk", "github.io") by the
/// public suffix list, where unknown top-level names count as suffixes too; true as
/// well for anything that is not plain ASCII, which the list cannot judge.
bool isPublicSuffix(const std::string& domain);

} // namespace lumivane
