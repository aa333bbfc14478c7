/*
 * Reads a report file back into rows and their scopes. The format comes from the extension, and
 * the whole file is read into memory. Each CSV record or JSON line then becomes a name-to-text map
 * that rowFromFields turns into a RowResult. addRow pushes a row and its scope together, so
 * scopes[i] belongs to rows[i].
 */
#include "tools/lumivane-batch/ReportReader.h"

#include "tools/lumivane-batch/BatchOptions.h"
#include "tools/lumivane-batch/ReportFields.h"
#include "tools/lumivane-batch/ReportFormat.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lumivane::batch {

namespace {

using Record = std::vector<std::string>;

// Kinds come from reportFields with an empty row. A column name it does not know counts as text,
// so its leading "'" is removed too.
bool isText(const std::string& name)
{
    for (const ReportField& field : reportFields({}, {})) {
        if (field.name == name)
            return field.kind == FieldKind::text || field.kind == FieldKind::rowNumber;
    }
    return true;
}

void addRow(ReadReport& report, const std::map<std::string, std::string>& fields)
{
    ReportScope scope;
    report.rows.push_back(rowFromFields(fields, scope));
    report.scopes.push_back(std::move(scope));
}

void readCsv(const std::string& text, const std::string& fileName, ReadReport& report)
{
    const auto records = csvRecords(text);
    // The CSV writer's header starts with "number", so this check turns away files that lack that
    // header.
    if (records.empty() || records[0].empty() || records[0][0] != "number")
        throw UsageError("\"" + fileName + "\" is not a report of lumivane-batch");
    const Record& names = records[0];
    for (std::size_t i = 1; i < records.size(); ++i) {
        std::map<std::string, std::string> fields;
        // Cells are matched to header names by position, up to the shorter of the two records.
        // Only text columns went through csvField, so only they lose its "'".
        for (std::size_t column = 0; column < names.size() && column < records[i].size(); ++column)
            fields[names[column]]
                = isText(names[column]) ? csvText(records[i][column]) : records[i][column];
        addRow(report, fields);
    }
}

// JSON null gives empty text, as numberText writes none. Other non-strings are dumped, so 404
// becomes "404" and true becomes "true".
std::string valueText(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    return value.dump();
}

void readJsonLines(const std::string& text, const std::string& fileName, ReadReport& report)
{
    std::istringstream lines(text);
    long long lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        if (line.empty())
            continue;
        // Without exceptions, bad JSON yields a discarded value that is_object rejects, so it
        // becomes a UsageError. lineNumber counts from 1 and includes skipped blank lines.
        const auto object = nlohmann::json::parse(line, nullptr, false);
        if (!object.is_object() || !object.contains("number"))
            throw UsageError("line " + std::to_string(lineNumber) + " of \"" + fileName
                + "\" is not a row of a lumivane-batch report");
        std::map<std::string, std::string> fields;
        for (const auto& [name, value] : object.items())
            fields[name] = valueText(value);
        addRow(report, fields);
    }
}

} // namespace

ReadReport readReport(const std::string& fileName)
{
    const ReportFormat format = reportFormatOf("merge", fileName);
    // errno is cleared so the message names this open or read; EIO is used when the stream failed
    // without setting errno.
    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad())
        throw UsageError(
            "cannot read the report \"" + fileName + "\": " + std::strerror(errno ? errno : EIO));
    ReadReport report;
    if (format == ReportFormat::csv)
        readCsv(text.str(), fileName, report);
    else
        readJsonLines(text.str(), fileName, report);
    return report;
}

std::vector<Record> csvRecords(const std::string& text)
{
    std::vector<Record> records;
    Record record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, a doubled quote is one literal quote. Any other quote toggles quoting,
        // and commas and newlines inside quotes stay in the field. The text a,"b,""c""" ending in
        // a newline gives the record a and b,"c".
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            record.push_back(std::move(field));
            field.clear();
        } else if (!quoted && c == '\n') {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
        } else {
            field += c;
        }
    }
    return records;
}

} // namespace lumivane::batch
