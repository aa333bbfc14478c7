#pragma once

#include "tools/lumivane-batch/BatchOptions.h"

#include <functional>

namespace lumivane::batch {

/// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

/// The shard of "--shard auto/N": its index is the task number a scheduler
/// gives each task of an array (SLURM_ARRAY_TASK_ID, else Kubernetes'
/// JOB_COMPLETION_INDEX). Raises UsageError when neither is set, or when the
/// one set is not a whole number below N. Other shards come back unchanged.
Shard resolveShard(Shard shard, const EnvironmentLookup& lookup);

} // namespace lumivane::batch
