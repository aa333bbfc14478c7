#pragma once

#include "snapshot/CosmeticFilter.h"
#include "snapshot/NetworkFilter.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lumivane {

/// The rules of a run's filter lists, compiled once: which requests are
/// blocked and which elements are hidden.
struct AdFilter {
    NetworkFilter network;
    CosmeticFilter cosmetic;
    std::size_t skippedRules = 0; ///< lines this program cannot apply
};

/// Compiles the text of filter lists in Adblock Plus syntax.
AdFilter compileFilterLists(const std::vector<std::string>& texts);

/// The folders where the lists --block-ads reads are looked for, in order:
/// where the system's uBlock Origin packages install EasyList, under each
/// of `dataDirs` (an XDG_DATA_DIRS value; empty means the default).
std::vector<std::string> blockAdsFolders(const std::string& dataDirs);

/// The names of the lists --block-ads reads, in each folder.
const std::vector<std::string>& blockAdsListNames();

} // namespace lumivane
