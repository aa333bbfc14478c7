/*
 * Writes report rows as CSV or JSON Lines from reportFields, so both formats share names and
 * order. Each write builds the whole line, then flushes it through flushChecked, which keeps the
 * first stream error for writeError.
 */
#include "tools/lumivane-batch/ReportSinks.h"

#include "tools/lumivane-batch/ReportFields.h"
#include "tools/lumivane-batch/ReportText.h"

namespace lumivane::batch {

namespace {

// Row numbers are counted from 1, so they go out as JSON numbers.
std::string jsonNumberText(const std::string& text)
{
    // At most 15 digits keeps the value below 10^15, which a JSON reader holding doubles reads
    // exactly. Text such as "" or "3a" goes out as a string.
    const bool digits = !text.empty() && text.size() < 16
        && text.find_first_not_of("0123456789") == std::string::npos;
    return digits ? text : jsonString(text);
}

std::string jsonValue(const ReportField& field)
{
    switch (field.kind) {
    case FieldKind::rowNumber:
        return jsonNumberText(field.value);
    case FieldKind::text:
        return jsonString(field.value);
    case FieldKind::number:
    case FieldKind::flag:
        break;
    }
    // Numbers and flags hold to_string digits or "true"/"false", so they go out bare. Empty text
    // means none and becomes null.
    return field.value.empty() ? "null" : field.value;
}

} // namespace

CsvReport::CsvReport(std::ostream& out, ReportScope scope)
    : m_out(out)
    , m_scope(std::move(scope))
{
    std::string header;
    for (const ReportField& field : reportFields({}, {}))
        header += (header.empty() ? "" : ",") + std::string(field.name);
    m_out << header << '\n';
    flushChecked(m_out);
}

void CsvReport::write(const RowResult& result)
{
    std::string line;
    for (const ReportField& field : reportFields(result, m_scope)) {
        if (!line.empty())
            line += ',';
        // Numbers and flags hold no comma or quote, so only text and row numbers go through
        // csvField.
        line += field.kind == FieldKind::text || field.kind == FieldKind::rowNumber
            ? csvField(field.value)
            : field.value;
    }
    m_out << line << '\n';
    flushChecked(m_out);
}

JsonLinesReport::JsonLinesReport(std::ostream& out, ReportScope scope)
    : m_out(out)
    , m_scope(std::move(scope))
{
}

void JsonLinesReport::write(const RowResult& result)
{
    std::string line;
    for (const ReportField& field : reportFields(result, m_scope))
        line += (line.empty() ? "{\"" : ",\"") + std::string(field.name) + "\":" + jsonValue(field);
    m_out << line << "}\n";
    flushChecked(m_out);
}

} // namespace lumivane::batch
