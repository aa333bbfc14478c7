/*
 * Checks how JobGovernor picks and adjusts the number of pages rendered at once, from cores,
 * available memory and CPU load. It also checks how MachineMeter reads usable cores, the busy
 * share and available memory from a /proc and control group tree. FakeMachine writes such a tree
 * under a temporary directory, limitJob places Slurm-style limits on a parent group, and meterOf
 * points a MachineMeter at that root with a given affinity list and an optional clock. Meter
 * readings feed JobGovernor::forMachine and adjust, so both are tested together. The last test
 * reads the real machine and checks only loose bounds.
 */
#include "tools/lumivane-batch/JobGovernor.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace lumivane::batch {
namespace {

constexpr std::int64_t gib = 1024LL * 1024 * 1024;
constexpr std::int64_t plenty = 8 * gib;

// Arguments are cores, available bytes and the maximum. Zero or one core still gives two pages; 6
// cores give 12; 64 cores are capped at 8. A maximum of 1 beats the floor of two.
TEST(JobGovernor, StartsAtTwoPagesPerCoreAndAtLeastTwoWithinTheMaximumAndMemory)
{
    EXPECT_EQ(JobGovernor(0, plenty, 8).pages(), 2);
    EXPECT_EQ(JobGovernor(1, plenty, 8).pages(), 2);
    EXPECT_EQ(JobGovernor(6, plenty, 24).pages(), 12);
    EXPECT_EQ(JobGovernor(64, plenty, 8).pages(), 8);
    EXPECT_EQ(JobGovernor(4, plenty, 1).pages(), 1);
    // 4 GiB less the reserve holds 17 pages of 200 MiB.
    EXPECT_EQ(JobGovernor(32, 4 * gib, 64).pages(), 17);
    // Even with no memory at all, one page remains.
    EXPECT_EQ(JobGovernor(32, 0, 64).pages(), 1);
}

TEST(JobGovernor, AddsAPageOnlyWhileCoresIdleEveryPageHasARowAndMemoryAllows)
{
    // Each case starts at 4 pages, from 2 cores times 2. A page is added only when load is 0.5,
    // not 0.95, every page is in flight, and memory covers the reserve plus one more page. One
    // byte short keeps 4; less than the reserve drops to 3.
    const struct {
        const char* what;
        MachineSample sample;
        int inFlight;
        int pages;
    } cases[] = {
        {"idle cores, all pages busy", {0.5, plenty}, 4, 5},
        {"busy cores", {0.95, plenty}, 4, 4},
        {"a page without a row", {0.5, plenty}, 3, 4},
        {"room for no further page",
            {0.5, JobGovernor::reserveBytes + JobGovernor::bytesPerPage - 1}, 4, 4},
        {"memory short", {0.5, JobGovernor::reserveBytes - 1}, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh governor for each case, so no state carries over.
        JobGovernor governor(2, plenty, 8);
        ASSERT_EQ(governor.pages(), 4);
        EXPECT_EQ(governor.adjust(c.sample, c.inFlight), c.pages);
        EXPECT_EQ(governor.pages(), c.pages);
    }
}

TEST(JobGovernor, GrowsOneStepAtATimeAndShrinksOnlyOncePerPageThatEnds)
{
    JobGovernor governor(2, plenty, 5);
    // Idle cores with every page in flight add one page per call: ten calls climb from 4 and stop
    // at the maximum of 5.
    for (int i = 0; i < 10; ++i)
        governor.adjust({0.2, plenty}, governor.pages());
    EXPECT_EQ(governor.pages(), 5);
    // Memory comes back only when a page ends: samples meanwhile change nothing.
    for (int i = 0; i < 10; ++i)
        governor.adjust({0.2, 0}, governor.pages());
    EXPECT_EQ(governor.pages(), 4);
    // Each pageEnded allows one more drop, so ten ends reach 1 and go no lower.
    for (int i = 0; i < 10; ++i) {
        governor.pageEnded();
        governor.adjust({0.2, 0}, governor.pages());
    }
    EXPECT_EQ(governor.pages(), 1);
}

// A /proc and control group tree of a machine that is not this one.
class FakeMachine {
public:
    // Creates parent directories as needed, so any depth under the root can be written in one
    // call.
    void write(const std::string& file, const std::string& text)
    {
        const auto path = m_dir.path() / file;
        std::filesystem::create_directories(path.parent_path());
        test::writeFile(path.string(), text);
    }
    // Removes a whole subtree, such as one process's directory.
    void remove(const std::string& file) { std::filesystem::remove_all(m_dir.path() / file); }
    // MachineMeter is given this as its filesystem root.
    const std::filesystem::path& root() const { return m_dir.path(); }

    // Idle cores 0 to count - 1; the first `busyCores` of them gain `busyTicks`.
    void writeStat(int count, int busyCores = 0, int busyTicks = 0)
    {
        // Per-core fields are user, nice, system, idle and iowait. A busy core gains the ticks as
        // user time and an idle one as idle time, so every core's total grows alike. For example,
        // writeStat(8, 2, 50) gives cores 0 and 1 a user time of 1050, and cores 2 to 7 an idle
        // time of 5050.
        std::string text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
        for (int core = 0; core < count; ++core) {
            const int busy = 1000 + (core < busyCores ? busyTicks : 0);
            const int idle = 5000 + (core < busyCores ? 0 : busyTicks);
            text += "cpu" + std::to_string(core) + " " + std::to_string(busy) + " 0 100 "
                + std::to_string(idle) + " 20 0 0 0 0 0\n";
        }
        // Non-cpu lines follow, as in the real file.
        write("proc/stat", text + "intr 1 2 3\nctxt 10\n");
    }
    void writeMeminfo(std::int64_t availableKib)
    {
        // MemTotal stays fixed; only MemAvailable, in kB, varies. So 64 * 1024 * 1024 means 64
        // GiB.
        write("proc/meminfo",
            "MemTotal:       67108864 kB\nMemFree:        1024 kB\nMemAvailable:   "
                + std::to_string(availableKib) + " kB\n");
    }
    // Both hierarchies as systemd's hybrid and unified layouts mount them.
    void mountV1(const std::string& group)
    {
        // Only the memory and cpu,cpuacct controllers place the process in the group; the systemd
        // and cgroup2 entries sit at the root.
        write("proc/self/cgroup",
            "5:memory:" + group + "\n4:cpu,cpuacct:" + group + "\n1:name=systemd:/\n0::/\n");
        // The controllers are told apart by the options after the "-" separator, next to a
        // read-only tmpfs and a cgroup2 mount at unified.
        write("proc/self/mountinfo",
            "25 30 0:23 / /sys/fs/cgroup ro,nosuid - tmpfs tmpfs ro,mode=755\n"
            "33 25 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:11 - cgroup cgroup "
            "rw,cpu,cpuacct\n"
            "36 25 0:33 / /sys/fs/cgroup/memory rw,relatime shared:14 - cgroup cgroup "
            "rw,memory\n"
            "42 25 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n");
    }
    // A single cgroup2 mount, with the group path after "0::".
    void mountV2(const std::string& group)
    {
        write("proc/self/cgroup", "0::" + group + "\n");
        write("proc/self/mountinfo",
            "24 30 0:22 / /sys/fs/cgroup rw,nosuid,nodev - cgroup2 cgroup2 rw,nsdelegate\n");
    }

private:
    test::TempDir m_dir;
};

struct Layout {
    const char* name;
    bool unified;
};
// Every test that loops over this runs once for each layout.
const Layout layouts[] = {{"cgroup v1", false}, {"cgroup v2", true}};

// A Slurm job: the limits sit on the job's group, the process runs in a step below it.
void limitJob(FakeMachine& machine, const Layout& layout, const std::string& cpuMax,
    const std::string& memoryMax)
{
    const std::string job = "/slurm/uid_0/job_7";
    // The step is unlimited throughout, so any limit the meter reports can only come from the
    // parent job group.
    if (layout.unified) {
        machine.mountV2(job + "/step_0");
        const std::string base = "sys/fs/cgroup" + job;
        machine.write(base + "/cpu.max", cpuMax);
        machine.write(base + "/memory.max", memoryMax);
        machine.write(base + "/step_0/cpu.max", "max 100000\n");
        machine.write(base + "/step_0/memory.max", "max\n");
        machine.write(base + "/cpu.stat", "usage_usec 0\n");
        machine.write(base + "/memory.current", "0\n");
        return;
    }
    machine.mountV1(job + "/step_0");
    const std::string cpu = "sys/fs/cgroup/cpu,cpuacct" + job;
    const std::string memory = "sys/fs/cgroup/memory" + job;
    // Converts the v2 form to v1: "200000 100000" becomes a quota of 200000, and "max 100000"
    // becomes -1.
    const bool quota = cpuMax != "max 100000\n";
    machine.write(cpu + "/cpu.cfs_quota_us", quota ? cpuMax.substr(0, cpuMax.find(' ')) : "-1");
    machine.write(cpu + "/cpu.cfs_period_us", "100000\n");
    machine.write(cpu + "/step_0/cpu.cfs_quota_us", "-1\n");
    machine.write(cpu + "/step_0/cpu.cfs_period_us", "100000\n");
    machine.write(cpu + "/cpuacct.usage", "0\n");
    const bool limited = memoryMax != "max\n";
    // Unless a limit is given, the job and its step both get the large count that stands for no
    // limit.
    machine.write(memory + "/memory.limit_in_bytes", limited ? memoryMax : "9223372036854771712\n");
    machine.write(memory + "/step_0/memory.limit_in_bytes", "9223372036854771712\n");
    machine.write(memory + "/memory.usage_in_bytes", "0\n");
}

// The affinity list: cores 0 to count - 1.
std::vector<int> cores(int count)
{
    std::vector<int> list;
    for (int core = 0; core < count; ++core)
        list.push_back(core);
    return list;
}

MachineMeter meterOf(const FakeMachine& machine, int cpus, double* now = nullptr)
{
    // Without a pointer the clock stays at 0. With one, each reading follows *now, so a test can
    // move time forward.
    return MachineMeter(machine.root(), cores(cpus), [now] { return now ? *now : 0.0; });
}

TEST(MachineMeter, ACpuQuotaOnAParentCutsTheCoresOfAManyCoreHost)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        FakeMachine machine;
        machine.writeStat(32);
        machine.writeMeminfo(64 * 1024 * 1024);
        // A quota of 200000 over a period of 100000 allows 2 of the 32 cores, which gives 4 pages
        // and a maximum of 8.
        limitJob(machine, layout, "200000 100000\n", "max\n");
        MachineMeter meter = meterOf(machine, 32);
        EXPECT_EQ(meter.usableCores(), 2);
        const auto governor
            = JobGovernor::forMachine(meter.usableCores(), meter.sample().availableBytes);
        EXPECT_EQ(governor.pages(), 4);
        EXPECT_EQ(governor.maxPages(), 8);
    }
}

TEST(MachineMeter, WithoutLimitsTheAffinityMaskGivesTheCoresAndTheHostTheMemory)
{
    FakeMachine machine;
    machine.writeStat(32);
    machine.writeMeminfo(64 * 1024 * 1024);
    machine.mountV2("/user.slice");
    MachineMeter meter = meterOf(machine, 6);
    EXPECT_EQ(meter.usableCores(), 6);
    EXPECT_EQ(meter.sample().availableBytes, 64 * gib);
    // An empty affinity list falls back to the 32 cores in /proc/stat.
    EXPECT_EQ(meterOf(machine, 0).usableCores(), 32);
}

TEST(MachineMeter, AMemoryLimitOnAParentCapsThePages)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        FakeMachine machine;
        machine.writeStat(32);
        machine.writeMeminfo(64 * 1024 * 1024);
        // A 4 GiB limit on the job group overrides the 64 GiB the host reports.
        limitJob(machine, layout, "max 100000\n", std::to_string(4 * gib) + "\n");
        MachineMeter meter = meterOf(machine, 32);
        EXPECT_EQ(meter.usableCores(), 32);
        const MachineSample sample = meter.sample();
        EXPECT_EQ(sample.availableBytes, 4 * gib);
        EXPECT_EQ(JobGovernor::forMachine(meter.usableCores(), sample.availableBytes).pages(), 17);
    }
}

TEST(MachineMeter, PageCacheDoesNotReadAsMemoryPressure)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        FakeMachine machine;
        machine.writeStat(2);
        machine.writeMeminfo(64 * 1024 * 1024);
        limitJob(machine, layout, "max 100000\n", std::to_string(4 * gib) + "\n");
        // 3.9 GiB charged to the job, 3.5 GiB of it file pages not used lately.
        const std::string memory = layout.unified ? "sys/fs/cgroup/slurm/uid_0/job_7/"
                                                  : "sys/fs/cgroup/memory/slurm/uid_0/job_7/";
        const std::int64_t usage = 4 * gib - gib / 10;
        const std::int64_t cache = 3 * gib + gib / 2;
        machine.write(memory + (layout.unified ? "memory.current" : "memory.usage_in_bytes"),
            std::to_string(usage) + "\n");
        machine.write(memory + "memory.stat",
            layout.unified ? "anon 1000\nfile 3900000000\ninactive_file " + std::to_string(cache)
                    + "\nactive_file 5\n"
                           : "cache 1\ninactive_file 7\ntotal_cache 3900000000\n"
                             "total_inactive_file "
                    + std::to_string(cache) + "\n");
        MachineMeter meter = meterOf(machine, 2);
        const MachineSample sample = meter.sample();
        // Available memory is the limit minus usage not counting inactive file pages: 4 − (3.9 −
        // 3.5) = 3.6 GiB. The other memory.stat keys hold values the result must not depend on.
        EXPECT_EQ(sample.availableBytes, 4 * gib - (usage - cache));
        // Idle cores and the cache free for the taking: a page is added, none taken away.
        JobGovernor governor(2, sample.availableBytes, 8);
        EXPECT_EQ(governor.adjust(sample, 4), 5);
    }
}

TEST(MachineMeter, RenderersThatExitDoNotReadAsIdleCores)
{
    FakeMachine machine;
    machine.mountV2("/user.slice");
    machine.writeMeminfo(64 * 1024 * 1024);
    machine.writeStat(8);
    machine.write("proc/4242/stat", "4242 (QtWebEngineProc) S 1 0 0 0 0 0 0 0 0 0 900 100 0 0\n");
    MachineMeter meter = meterOf(machine, 2);
    // The first sample sets the baseline, while the renderer process 4242 still exists.
    EXPECT_EQ(meter.sample().cpuBusy, 0.0);
    // Both allowed cores busy throughout; the renderer that used them is gone,
    // and the six cores this process may not use stay idle.
    machine.remove("proc/4242");
    machine.writeStat(8, 2, 50);
    const MachineSample sample = meter.sample();
    // Cores 0 and 1 each gain 50 busy ticks: 100 of 100 ticks is fully busy. Counting all eight
    // cores would give 100 of 400.
    EXPECT_DOUBLE_EQ(sample.cpuBusy, 1.0);
    JobGovernor governor(2, plenty, 8);
    // Busy cores: no page is added.
    EXPECT_EQ(governor.adjust(sample, 4), 4);
}

TEST(MachineMeter, UnderAQuotaTheGroupsCpuTimeIsTheBusyTime)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        FakeMachine machine;
        machine.writeStat(32);
        machine.writeMeminfo(64 * 1024 * 1024);
        limitJob(machine, layout, "200000 100000\n", "max\n");
        double now = 100;
        MachineMeter meter = meterOf(machine, 32, &now);
        // The first sample at time 100 only sets the baseline.
        EXPECT_EQ(meter.sample().cpuBusy, 0.0);
        // Half a second with 1.5 of the 2 cores' worth in use, the host idle.
        now += 0.5;
        const std::string job = "sys/fs/cgroup/" + std::string(layout.unified ? "" : "cpu,cpuacct/")
            + "slurm/uid_0/job_7/";
        if (layout.unified)
            machine.write(job + "cpu.stat", "usage_usec 750000\nuser_usec 700000\n");
        else
            machine.write(job + "cpuacct.usage", "750000000\n");
        // 750000 µs, or 750000000 ns in v1, is 0.75 s of CPU over 0.5 s. That is 1.5 cores of the
        // quota's 2, which gives 0.75.
        EXPECT_NEAR(meter.sample().cpuBusy, 0.75, 1e-9);
    }
}

TEST(MachineMeter, ThisMachineReadsSensibly)
{
    MachineMeter meter = MachineMeter::forThisProcess();
    EXPECT_GE(meter.usableCores(), 1);
    EXPECT_LE(
        meter.usableCores(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    // The first sample sets a baseline, so the second measures a real interval.
    meter.sample();
    const MachineSample sample = meter.sample();
    EXPECT_GE(sample.cpuBusy, 0.0);
    EXPECT_LE(sample.cpuBusy, 1.0);
    EXPECT_GT(sample.availableBytes, 0);
    // 1 << 50 bytes is 1 PiB.
    EXPECT_LT(sample.availableBytes, 1LL << 50);
}

} // namespace
} // namespace lumivane::batch
