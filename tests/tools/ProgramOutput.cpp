/*
 * Parses CSV text or a report file into rows through the batch tool's own reader, and takes the
 * last line of program output without its line end.
 */
#include "tests/tools/ProgramOutput.h"

#include "tests/support/TempDir.h"
#include "tools/lumivane-batch/ReportReader.h"

namespace lumivane::test {

std::vector<Fields> readCsv(const std::string& text)
{
    return batch::csvRecords(text);
}

std::vector<Fields> readReport(const std::string& path)
{
    return readCsv(readFile(path));
}

std::string lastLine(const std::string& text)
{
    const auto end = text.find_last_not_of('\n');
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

} // namespace lumivane::test
