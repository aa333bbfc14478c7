#pragma once

#include <string>
#include <vector>

namespace lumivane {

/// The selectors of a CSS selector list, split at its top-level commas
/// (never inside brackets, parentheses or quotes), trimmed, empty ones left out.
std::vector<std::string> splitSelectorList(const std::string& list);

/// The selectors of a selector file: a selector list per line; lines that
/// start with "!" are comments.
std::vector<std::string> readSelectorFile(const std::string& text);

} // namespace lumivane
