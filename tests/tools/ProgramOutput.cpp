#include "tests/tools/ProgramOutput.h"

#include "tests/support/TempDir.h"

namespace lumivane::test {

std::vector<Fields> readCsv(const std::string& text)
{
    std::vector<Fields> rows;
    Fields row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (!quoted && c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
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
