/*
 * Tests how resolveShard turns --shard auto/N into a concrete shard from scheduler variables read
 * through an injected lookup, and which values it refuses with a UsageError naming the variable
 * and its value.
 */
#include "tools/lumivane-batch/ShardEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace lumivane::batch {
namespace {

using Environment = std::map<std::string, std::string>;

EnvironmentLookup lookupIn(const Environment& environment)
{
    // Captures the map by reference, so each lookup is used within the statement that holds its
    // map.
    return [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
}

TEST(ShardEnvironment, AutoTakesTheTaskNumberOfTheScheduler)
{
    EXPECT_TRUE(parseBatchOptions({"--shard", "auto/4", "a"}).shard.fromScheduler);
    // With both variables set, SLURM_ARRAY_TASK_ID wins; an empty one counts as unset, so the next
    // variable is used.
    const struct {
        Environment environment;
        int index;
    } cases[] = {
        {{{"SLURM_ARRAY_TASK_ID", "3"}}, 3},
        {{{"JOB_COMPLETION_INDEX", "0"}}, 0},
        {{{"SLURM_ARRAY_TASK_ID", "1"}, {"JOB_COMPLETION_INDEX", "2"}}, 1},
        {{{"SLURM_ARRAY_TASK_ID", ""}, {"JOB_COMPLETION_INDEX", "2"}}, 2},
    };
    for (const auto& c : cases) {
        const Shard shard = resolveShard({0, 4, true}, lookupIn(c.environment));
        EXPECT_EQ(shard.index, c.index);
        EXPECT_EQ(shard.count, 4);
        EXPECT_FALSE(shard.fromScheduler);
    }
    // Here fromScheduler is false, so index 1 stays although the variable says 2.
    const Shard given = resolveShard({1, 3, false}, lookupIn({{"SLURM_ARRAY_TASK_ID", "2"}}));
    EXPECT_EQ(given.index, 1) << "a shard given as K/N ignores the environment";
}

TEST(ShardEnvironment, RefusesWhatCannotBeTheShard)
{
    // A malformed first variable is refused even when the second holds a valid index, and an index
    // must be below the count: 4 with four shards fails.
    const struct {
        Environment environment;
        const char* message;
    } cases[] = {
        {{},
            "--shard auto/4 takes the shard from SLURM_ARRAY_TASK_ID (a Slurm array task) or "
            "JOB_COMPLETION_INDEX (a Kubernetes indexed Job), and neither is set; give --shard "
            "K/4 to choose the shard yourself"},
        {{{"SLURM_ARRAY_TASK_ID", ""}}, "neither is set"},
        {{{"SLURM_ARRAY_TASK_ID", "x1"}},
            "--shard auto/4: SLURM_ARRAY_TASK_ID is \"x1\", not a task number"},
        {{{"SLURM_ARRAY_TASK_ID", "-1"}}, "SLURM_ARRAY_TASK_ID is \"-1\", not a task number"},
        {{{"SLURM_ARRAY_TASK_ID", "2 "}}, "SLURM_ARRAY_TASK_ID is \"2 \", not a task number"},
        {{{"SLURM_ARRAY_TASK_ID", "99999999999999999999"}}, "not a task number"},
        {{{"SLURM_ARRAY_TASK_ID", "abc"}, {"JOB_COMPLETION_INDEX", "1"}},
            "SLURM_ARRAY_TASK_ID is \"abc\""},
        {{{"JOB_COMPLETION_INDEX", "4"}},
            "--shard auto/4: JOB_COMPLETION_INDEX is 4, but the shards are 0 to 3"},
    };
    for (const auto& c : cases) {
        try {
            resolveShard({0, 4, true}, lookupIn(c.environment));
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            // Only part of each message is matched, so a case can check one phrase or the whole
            // text.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace lumivane::batch
