/*
 * Turns each list row of a shard into a planned row with a sequence number, an output file name
 * and a starting status. A map keyed by ID keeps the first row's skip decision and the number of
 * the latest row with that ID. Later rows with the same ID reuse that decision and point back to
 * their predecessor.
 */
#include "tools/lumivane-batch/RowPlanner.h"

#include "snapshot/ThumbnailFile.h"
#include "tools/lumivane-batch/BatchSettings.h"
#include "urllist/UrlRow.h"

namespace lumivane::batch {

RowPlanner::RowPlanner(const BatchSettings& settings, Shard shard)
    : m_settings(settings)
    , m_shard(shard)
{
}

long long RowPlanner::shardSize(long long listRows) const
{
    // With 10 rows and 3 shards, shard 1 gets indices 1, 4 and 7, and the formula gives (10 - 1 +
    // 3 - 1) / 3 = 3. A shard index at or past the row count gets no rows.
    if (listRows <= m_shard.index)
        return 0;
    return (listRows - m_shard.index + m_shard.count - 1) / m_shard.count;
}

PlannedRow RowPlanner::plan(ListRow row)
{
    PlannedRow planned;
    planned.sequence = m_sequence++;
    planned.file = thumbnailFileName(m_settings.folder, row.id, m_settings.ext);
    const auto seen = m_seen.find(row.id);
    bool skipped = false;
    if (seen == m_seen.end()) {
        skipped = m_settings.skip && thumbnailExists(planned.file);
        m_seen.emplace(row.id, Seen {row.number, skipped});
    } else {
        skipped = seen->second.skipped;
        planned.duplicateOf = seen->second.lastNumber;
        seen->second.lastNumber = row.number;
    }
    planned.status = skipped ? status::skipped : status::pending;
    planned.row = std::move(row);
    return planned;
}

} // namespace lumivane::batch
