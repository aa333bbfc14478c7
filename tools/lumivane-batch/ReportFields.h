#pragma once

#include "tools/lumivane-batch/ReportWriter.h"

#include <map>
#include <string>
#include <vector>

namespace lumivane::batch {

/// How a report field is written: text is quoted as each format needs, a
/// number is written bare (JSON null when empty), a flag is true or false.
enum class FieldKind { rowNumber, text, number, flag };

struct ReportField {
    const char* name;
    FieldKind kind;
    std::string value; ///< as text; empty for none
};

/// Every field of a report row, in the CSV's column order: the first eleven
/// as they always were, so existing scripts keep working.
std::vector<ReportField> reportFields(const RowResult& result, const ReportScope& scope);

/// The row a report's fields (by name, as text) describe; the scope goes to `scope`.
RowResult rowFromFields(const std::map<std::string, std::string>& fields, ReportScope& scope);

} // namespace lumivane::batch
