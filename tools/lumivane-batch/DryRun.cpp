#include "tools/lumivane-batch/DryRun.h"

#include "snapshot/ThumbnailFile.h"
#include "tools/lumivane-batch/RowPlanner.h"
#include "urllist/UrlRow.h"

namespace lumivane::batch {

long long printDryRun(RowSource& source, RowPlanner& planner, std::ostream& out)
{
    long long printed = 0;
    while (auto next = source.next()) {
        if (!planner.inShard(next->index))
            continue;
        const PlannedRow row = planner.plan(std::move(*next));
        // A row whose ID cannot name a file ends "Error" in a real run, too.
        const std::string& status
            = thumbnailIdUsable(row.row.id) ? row.status : std::string(status::error);
        out << row.row.number << '\t' << row.row.id << '\t' << row.row.url << '\t' << status
            << '\n';
        ++printed;
    }
    out.flush();
    return printed;
}

} // namespace lumivane::batch
