/*
 * Resolves "--shard auto/N" into a concrete shard, reading the index from a scheduler's task
 * variable through an injected lookup, so callers can supply any environment. The variables are
 * tried in order, and the first one that is set and not empty decides. A bad value raises at once
 * instead of falling through to the next variable.
 */
#include "tools/lumivane-batch/ShardEnvironment.h"

#include <charconv>
#include <string>

namespace lumivane::batch {

namespace {

constexpr const char* taskVariables[] = {"SLURM_ARRAY_TASK_ID", "JOB_COMPLETION_INDEX"};

} // namespace

Shard resolveShard(Shard shard, const EnvironmentLookup& lookup)
{
    if (!shard.fromScheduler)
        return shard;
    const std::string option = "--shard auto/" + std::to_string(shard.count);
    for (const char* name : taskVariables) {
        const char* value = lookup(name);
        if (!value || !*value)
            continue;
        const std::string text = value;
        long long index = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
        // from_chars must consume the whole text and skips no spaces, so "3x" and " 2" are
        // refused; "-1" parses but fails the sign check.
        if (error != std::errc() || end != text.data() + text.size() || index < 0) {
            throw UsageError(option + ": " + name + " is \"" + text
                + "\", not a task number (a whole number from 0)");
        }
        if (index >= shard.count) {
            throw UsageError(option + ": " + name + " is " + text + ", but the shards are 0 to "
                + std::to_string(shard.count - 1) + "; the task array has more tasks than the "
                + std::to_string(shard.count) + " shards the script gives");
        }
        // The returned shard is marked as no longer coming from the scheduler, and its index is
        // checked to be below count.
        return {static_cast<int>(index), shard.count, false};
    }
    throw UsageError(option
        + " takes the shard from SLURM_ARRAY_TASK_ID (a Slurm array task) or "
          "JOB_COMPLETION_INDEX (a Kubernetes indexed Job), and neither is set; "
          "give --shard K/"
        + std::to_string(shard.count) + " to choose the shard yourself");
}

} // namespace lumivane::batch
