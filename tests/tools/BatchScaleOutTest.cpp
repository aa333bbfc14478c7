// lumivane-batch as a scheduler's task: the shard from the task's environment, and a signal to
// the task's whole process group.
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ProgramOutput.h"
#include "tests/tools/ProgramRun.h"
#include "tests/tools/TestSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>

namespace lumivane::test {
namespace {

// The value a test gives the variable, or nullptr to unset it.
const char* valueIn(const std::map<std::string, std::string>& values, const std::string& name)
{
    // The pointer aims into the map's own string, so it stays valid only while that map entry
    // lives and is unchanged.
    const auto value = values.find(name);
    return value == values.end() ? nullptr : value->second.c_str();
}

// The scheduler variables the program sees, whatever the test itself runs under.
class TaskEnvironment {
public:
    // Both variables are always passed, so a name the test leaves out is unset and never comes
    // from the environment the test runs in.
    explicit TaskEnvironment(const std::map<std::string, std::string>& values)
        : m_slurm("SLURM_ARRAY_TASK_ID", valueIn(values, "SLURM_ARRAY_TASK_ID"))
        , m_kubernetes("JOB_COMPLETION_INDEX", valueIn(values, "JOB_COMPLETION_INDEX"))
    {
    }

private:
    ScopedEnvironment m_slurm;
    ScopedEnvironment m_kubernetes;
};

// Skips the header row; at() throws if a row has fewer fields than asked for.
std::vector<std::string> column(const std::vector<Fields>& rows, std::size_t field)
{
    std::vector<std::string> values;
    for (std::size_t i = 1; i < rows.size(); ++i)
        values.push_back(rows[i].at(field));
    return values;
}

// Four refusals, each with exit 2: neither variable set, a value that is not a number, an index of
// 4 with only 4 shards (0 to 3), and N = 0, which breaks 0 <= K < N.
TEST(BatchScaleOut, AutoShardRefusesBeforeAnyPageLoads)
{
    TempDir dir;
    TestSite site;
    writeFile(dir.file("list.txt"), site.url("/page/ff0000") + "\n");
    const struct {
        std::map<std::string, std::string> environment;
        const char* shard;
        const char* message;
    } cases[] = {
        {{}, "auto/4", "and neither is set; give --shard K/4 to choose the shard yourself"},
        {{{"SLURM_ARRAY_TASK_ID", "1x"}}, "auto/4", "SLURM_ARRAY_TASK_ID is \"1x\", not a task"},
        {{{"JOB_COMPLETION_INDEX", "4"}}, "auto/4", "JOB_COMPLETION_INDEX is 4, but the shards"},
        {{{"SLURM_ARRAY_TASK_ID", "0"}}, "auto/0", "--shard takes K/N with 0 <= K < N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Set for this case only, before the program starts, and scoped to the loop body.
        const TaskEnvironment environment(c.environment);
        const ProgramResult result = runBatch(
            {"--folder", dir.file("out"), "--shard", c.shard, "--quiet", dir.file("list.txt")});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Checked after every case, so none of the refusals may create the output folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << "refused before anything was made";
}

// The list comes through stdin ("-"), and only the printed row numbers are checked. With 7 rows
// and 3 shards, shard 0 gets rows 1, 4, 7, shard 1 gets 2, 5 and shard 2 gets 3, 6. The third case
// expects shard 0 when both variables are set, so SLURM_ARRAY_TASK_ID takes precedence.
TEST(BatchScaleOut, AutoShardTakesTheTaskNumber)
{
    TempDir dir;
    std::string list;
    for (int i = 1; i <= 7; ++i)
        list += "http://127.0.0.1:9/" + std::to_string(i) + "\n";
    const struct {
        std::map<std::string, std::string> environment;
        std::vector<std::string> numbers;
    } cases[] = {
        {{{"SLURM_ARRAY_TASK_ID", "1"}}, {"2", "5"}},
        {{{"JOB_COMPLETION_INDEX", "2"}}, {"3", "6"}},
        {{{"SLURM_ARRAY_TASK_ID", "0"}, {"JOB_COMPLETION_INDEX", "2"}}, {"1", "4", "7"}},
    };
    for (const auto& c : cases) {
        const TaskEnvironment environment(c.environment);
        const ProgramResult result
            = runBatch({"--dry-run", "--folder", dir.file("out"), "--shard", "auto/3", "-"}, list);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> numbers;
        std::istringstream rows(result.out);
        // Each line's text before the first tab is the row number.
        for (std::string line; std::getline(rows, line);)
            numbers.push_back(line.substr(0, line.find('\t')));
        EXPECT_EQ(numbers, c.numbers) << result.out;
    }
}

// A scheduler's cancel, or a container's stop, signals every process of the task: the engine's
// helpers end with the program. Rows in flight are left for the next run, never failed.
TEST(BatchScaleOut, WholeGroupSignalLeavesRowsPendingAndTheNextRunCompletesThem)
{
    TempDir dir;
    TestSite site;
    std::string list;
    for (const char* colour : {"ff0000", "00ff00", "0000ff", "ffff00", "00ffff", "ff00ff"})
        list += site.url(std::string("/slow/") + colour) + "\n";
    writeFile(dir.file("list.txt"), list);
    const std::string report = dir.file("r.csv");
    // Two pages work at once, so rows in flight exist when the signal comes.
    const std::vector<std::string> args {
        "--folder", dir.file("out"), "--jobs", "2", "--report", report, dir.file("list.txt")};

    // Its own process group lets signalGroup reach the program and every child without signalling
    // the test itself.
    BatchProgram program(args, {}, BatchProgram::Group::own);
    // Rows 3 and 4 start the moment row 2 ends and take a while to answer.
    ASSERT_TRUE(program.waitForError("2/6 Success")) << program.wait().err;
    // SIGTERM goes to the whole group, as a scheduler's cancel would send it.
    program.signalGroup(SIGTERM);
    const ProgramResult interrupted = program.wait();
    // 143 is 128 + 15, the usual exit code of a process ended by SIGTERM.
    EXPECT_EQ(interrupted.exitCode, 143) << interrupted.err;
    EXPECT_TRUE(program.leftovers().empty());
    // Field 3 is the status, 4 the thumbnail file and 6 the error, in the report's column order.
    const auto statuses = column(readReport(report), 3);
    ASSERT_EQ(statuses.size(), 6u) << readFile(report);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Error"), 0) << readFile(report);
    const auto pending = std::count(statuses.begin(), statuses.end(), "Pending");
    // Rows 3 and 4 were in flight, so at least two rows are Pending.
    EXPECT_GE(pending, 2) << readFile(report);
    EXPECT_EQ(pending + std::count(statuses.begin(), statuses.end(), "Success"), 6);
    // A Pending row either says "interrupted" or has an empty error, for rows that never started.
    for (const Fields& row : readReport(report))
        EXPECT_TRUE(row[3] != "Pending" || row[6] == "interrupted" || row[6].empty()) << row[6];

    // Rerun with --skip: rows done before are Skipped, so Success counts exactly the rows left
    // Pending, and every row must end with a thumbnail file on disk.
    std::vector<std::string> again = args;
    again.insert(again.begin(), "--skip");
    const ProgramResult next = runBatch(again);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(lastLine(next.err),
        "Total: 6  Done: 6  Success: " + std::to_string(pending)
            + "  Skipped: " + std::to_string(6 - pending) + "  Errors: 0");
    const auto rows = readReport(report);
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i][3] == "Success" || rows[i][3] == "Skipped") << rows[i][3];
        EXPECT_TRUE(std::filesystem::is_regular_file(rows[i][4])) << rows[i][4];
    }
}

} // namespace
} // namespace lumivane::test
