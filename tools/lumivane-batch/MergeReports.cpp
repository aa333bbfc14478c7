/*
 * Carries out the merge command. It parses its arguments, then reads every shard report and checks
 * three things: that all rows come from one list, that they share one shard count, and that no
 * shard appears in two files. It then writes the rows once, sorted by row number, to a CSV or JSON
 * Lines report and to a gallery. All of these checks run before any output file is opened. The
 * merged output is scoped as shard 0/1 of the list.
 */
#include "tools/lumivane-batch/MergeReports.h"

#include "tools/lumivane-batch/BatchFiles.h"
#include "tools/lumivane-batch/BatchOptions.h"
#include "tools/lumivane-batch/GalleryReport.h"
#include "tools/lumivane-batch/ReportFormat.h"
#include "tools/lumivane-batch/ReportReader.h"
#include "tools/lumivane-batch/ReportSinks.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>

namespace lumivane::batch {

namespace {

struct ShardName {
    long long index = 0;
    long long count = 1;
};

std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    // Only a text that is a whole number counts: "12" gives 12, while "12a" and "" give nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

ShardName shardOf(const std::string& text, const std::string& file)
{
    const auto slash = text.find('/');
    const auto k = wholeNumber(std::string_view(text).substr(0, slash));
    const auto n = slash == std::string::npos
        ? std::nullopt
        : wholeNumber(std::string_view(text).substr(slash + 1));
    // A shard text such as "2/4" gives index 2 of 4. Texts such as "4/4", "x/4", "2" or an empty
    // text, where no shard was recorded, are rejected.
    if (!k || !n || *k < 0 || *k >= *n)
        throw UsageError(
            "\"" + file + "\" does not say which shard it holds (its rows lack \"shard\")");
    return {*k, *n};
}

// Rows of the list, from its fingerprint "ROWS:HASH".
std::optional<long long> listRows(const std::string& fingerprint)
{
    // Without a colon, the whole fingerprint is read as the row count.
    return wholeNumber(std::string_view(fingerprint).substr(0, fingerprint.find(':')));
}

std::string shardText(long long index, long long count)
{
    return std::to_string(index) + "/" + std::to_string(count);
}

long long rowNumber(const RowResult& row)
{
    // A row whose number does not parse sorts as 0, ahead of the numbered rows.
    return wholeNumber(row.number).value_or(0);
}

} // namespace

MergeOptions parseMergeOptions(const std::vector<std::string>& args)
{
    MergeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--report" || arg == "--gallery") {
            if (i + 1 >= args.size())
                throw UsageError(arg + " needs a value");
            (arg == "--report" ? options.report : options.gallery) = args[++i];
            if (arg == "--report")
                reportFormatOf(arg, options.report);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("merge: unknown option \"" + arg + "\" (see --help)");
        } else {
            options.inputs.push_back(arg);
        }
    }
    if (options.inputs.empty())
        throw UsageError("merge: no REPORT given");
    if (options.report.empty() && options.gallery.empty())
        throw UsageError("merge: give --report FILE, --gallery FILE.html or both");
    return options;
}

void mergeReports(const MergeOptions& options, int thumbWidth, int thumbHeight)
{
    std::vector<RowResult> rows;
    std::string list;
    std::string listFile;
    std::optional<long long> count;
    std::map<long long, std::string> shards; ///< index to the report that holds it
    for (const std::string& file : options.inputs) {
        ReadReport report = readReport(file);
        for (std::size_t i = 0; i < report.rows.size(); ++i) {
            const ReportScope& scope = report.scopes[i];
            // The first row with a list fingerprint sets the list, and rows without one are
            // accepted against any list.
            if (list.empty() && !scope.list.empty()) {
                list = scope.list;
                listFile = file;
            } else if (!scope.list.empty() && scope.list != list) {
                throw UsageError("\"" + file + "\" and \"" + listFile
                    + "\" are reports of different lists (" + scope.list + " and " + list + ")");
            }
            const ShardName shard = shardOf(scope.shard, file);
            if (count && *count != shard.count)
                throw UsageError("\"" + file + "\" holds shard " + scope.shard + ", not one of "
                    + std::to_string(*count) + " like the reports before it");
            count = shard.count;
            // Many rows of one file name the same shard; it is an error only when a second file
            // holds that shard too.
            const auto [known, added] = shards.emplace(shard.index, file);
            if (!added && known->second != file)
                throw UsageError("shard " + scope.shard + " is in both \"" + known->second
                    + "\" and \"" + file + "\"");
        }
        std::move(report.rows.begin(), report.rows.end(), std::back_inserter(rows));
    }
    // A shard of a list shorter than the shard count has no rows and so no report to give.
    const long long needed
        = std::min(count.value_or(1), listRows(list).value_or(count.value_or(1)));
    std::string missing;
    // For example, a 3-row list split into 5 shards needs only shards 0 to 2. Without a row count
    // in the fingerprint, every shard up to the count is needed.
    for (long long index = 0; index < needed; ++index) {
        if (!shards.count(index))
            missing += (missing.empty() ? "" : ", ") + shardText(index, *count);
    }
    if (!missing.empty())
        throw UsageError("no report holds shard " + missing + " (give every shard's report)");

    // The stable sort puts the shards' rows back in list order, and rows with equal numbers keep
    // the order in which their files were given.
    std::stable_sort(rows.begin(), rows.end(),
        [](const RowResult& a, const RowResult& b) { return rowNumber(a) < rowNumber(b); });
    const ReportScope whole {list, "0/1"};
    // The streams are declared before the sinks so that they outlive them, since each sink writes
    // through a reference to its stream.
    std::vector<std::unique_ptr<std::ofstream>> files;
    std::vector<std::unique_ptr<ReportSink>> sinks;
    if (!options.report.empty()) {
        files.push_back(openReport(options.report, "report", {}));
        if (reportFormatOf("--report", options.report) == ReportFormat::csv)
            sinks.push_back(std::make_unique<CsvReport>(*files.back(), whole));
        else
            sinks.push_back(std::make_unique<JsonLinesReport>(*files.back(), whole));
    }
    if (!options.gallery.empty()) {
        files.push_back(openReport(options.gallery, "gallery", {}));
        sinks.push_back(std::make_unique<GalleryReport>(
            *files.back(), options.gallery, thumbWidth, thumbHeight));
    }
    // Each row goes to every sink in turn, so the report and the gallery get the same order.
    for (const RowResult& row : rows)
        for (const auto& sink : sinks)
            sink->write(row);
    // Sink 0 is the report whenever one was asked for, and this decides which file name the error
    // gives.
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        sinks[i]->finish();
        if (sinks[i]->writeError())
            throw Error("cannot write \""
                + (i == 0 && !options.report.empty() ? options.report : options.gallery) + "\"");
    }
}

} // namespace lumivane::batch
