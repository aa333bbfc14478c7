#pragma once

#include <string>
#include <vector>

namespace lumivane::test {

using Fields = std::vector<std::string>;

/// Rows of CSV text, quoted fields unquoted; the header is row 0.
std::vector<Fields> readCsv(const std::string& text);

/// The rows of a CSV report file, as readCsv gives them.
std::vector<Fields> readReport(const std::string& path);

/// The last line of a program's output, without its line end.
std::string lastLine(const std::string& text);

} // namespace lumivane::test
