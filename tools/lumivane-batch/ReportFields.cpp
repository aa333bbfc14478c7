/*
 * Maps a RowResult and its ReportScope to an ordered list of named, typed text fields, and maps
 * such fields back. reportFields fixes the names, kinds and column order that the CSV and JSON
 * Lines sinks write and that the reader checks for each column's kind. rowFromFields looks each
 * field up by name, so column order in an input does not matter. Absent names fall back to empty
 * text, zero or no value, and optional numbers travel as empty text, so they come back as empty
 * optionals.
 */
#include "tools/lumivane-batch/ReportFields.h"

#include <charconv>

namespace lumivane::batch {

namespace {

// An empty optional gives empty text, which the JSON writer turns into null and the CSV writer
// leaves as an empty cell; a status of 404 gives "404".
template <typename T> std::string numberText(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string();
}

template <typename T> std::optional<T> numberOf(const std::string& text)
{
    T value {};
    const char* end = text.data() + text.size();
    // The whole text must parse. "12x" stops early and "" is empty, so both give no value, as does
    // a number too large for T, for which from_chars reports an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::vector<ReportField> reportFields(const RowResult& result, const ReportScope& scope)
{
    const PageFacts& page = result.page;
    const auto& print = page.thumbnail;
    // Called with an empty row and scope, this still yields every name and kind, which is how the
    // CSV header and the reader's kind lookup get them.
    return {
        {"number", FieldKind::rowNumber, result.number},
        {"id", FieldKind::text, result.id},
        {"url", FieldKind::text, result.url},
        {"status", FieldKind::text, result.status},
        {"file", FieldKind::text, result.file},
        {"millis", FieldKind::number, std::to_string(result.millis)},
        {"error", FieldKind::text, result.error},
        {"http_status", FieldKind::number, numberText(page.httpStatus)},
        {"final_url", FieldKind::text, page.finalUrl},
        {"title", FieldKind::text, page.title},
        {"capture_millis", FieldKind::number, numberText(page.captureMillis)},
        {"attempts", FieldKind::number, std::to_string(result.attempts)},
        {"load_millis", FieldKind::number, numberText(page.loadMillis)},
        {"settle_millis", FieldKind::number, numberText(page.settleMillis)},
        {"write_millis", FieldKind::number, numberText(page.writeMillis)},
        {"settled_by", FieldKind::text, page.settledBy},
        {"thumb_hash", FieldKind::text, print ? hashText(print->hash) : std::string()},
        {"blank", FieldKind::flag, print ? (print->blank ? "true" : "false") : std::string()},
        {"list", FieldKind::text, scope.list},
        {"shard", FieldKind::text, scope.shard},
        {"warning", FieldKind::text, page.warning},
    };
}

RowResult rowFromFields(const std::map<std::string, std::string>& fields, ReportScope& scope)
{
    const auto field = [&fields](const char* name) {
        const auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    };
    RowResult result;
    result.number = field("number");
    result.id = field("id");
    result.url = field("url");
    result.status = field("status");
    result.file = field("file");
    // Missing or unparsable millis and attempts become 0, while the page's optional timings stay
    // empty.
    result.millis = numberOf<long long>(field("millis")).value_or(0);
    result.error = field("error");
    result.attempts = numberOf<int>(field("attempts")).value_or(0);
    PageFacts& page = result.page;
    page.httpStatus = numberOf<int>(field("http_status"));
    page.finalUrl = field("final_url");
    page.title = field("title");
    page.captureMillis = numberOf<long long>(field("capture_millis"));
    page.loadMillis = numberOf<long long>(field("load_millis"));
    page.settleMillis = numberOf<long long>(field("settle_millis"));
    page.writeMillis = numberOf<long long>(field("write_millis"));
    page.settledBy = field("settled_by");
    page.warning = field("warning");
    // A thumbnail is rebuilt only when thumb_hash parses. blank counts only as the exact text
    // "true", and without a hash it is ignored.
    if (const auto hash = parseHash(field("thumb_hash")))
        page.thumbnail = ThumbnailPrint {*hash, field("blank") == "true"};
    scope.list = field("list");
    scope.shard = field("shard");
    return result;
}

} // namespace lumivane::batch
