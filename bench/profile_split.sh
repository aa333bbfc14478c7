#!/usr/bin/env bash
# Where one page's CPU goes: lumivane-batch --jobs 1 on the 200 documentation pages
# under `perf record`, split by process type (our program with the engine's browser side,
# renderers, GPU, utility processes), by thread name and by library. The engine has no debug
# symbols in Debian, so this is as deep as it goes; our own code is the lumivane-batch binary
# (our libraries are linked into it).
#
#   bench/profile_split.sh [LUMIVANE_BATCH] [JOBS]   # JOBS: --jobs (default 1; 0: adaptive)
#
# Needs perf (Debian linux-perf) and python3.11-doc. CPU seconds come from perf's samples of the
# program and every process it starts (cpu-clock at 1 kHz: each sample is 1 ms of CPU); the
# cgroup total of the same run is printed beside them as a check. About a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

batch=$(realpath "${1:-build/bin/lumivane-batch}")
jobs=${2:-1}
[ -x "$batch" ] || { echo "profile_split.sh: $batch not built" >&2; exit 2; }
command -v perf >/dev/null || { echo "profile_split.sh: perf missing (apt-get install linux-perf)" >&2; exit 2; }
docs_html=/usr/share/doc/python3.11/html
[ -d "$docs_html/library" ] || { echo "profile_split.sh: python3.11-doc missing" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-profile.XXXXXX")
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
watcher_pid=""
trap 'stop_server; [ -z "$watcher_pid" ] || kill "$watcher_pid" 2>/dev/null; rm -rf "$work"' EXIT

(cd "$docs_html" && find library reference tutorial howto -name '*.html' | LC_ALL=C sort | head -200) > "$work/paths.txt"
start_server "$docs_html" "$(head -1 "$work/paths.txt")"
sed "s|^|$base/|" "$work/paths.txt" > "$work/urls.txt"
pages=$(wc -l < "$work/urls.txt")

# Engine helper processes exit before perf's report is read: note each one's --type while
# the run goes on.
while :; do
    for cmdline in /proc/[0-9]*/cmdline; do
        pid=${cmdline#/proc/}
        pid=${pid%/cmdline}
        args=$({ tr '\0' ' ' < "$cmdline"; } 2>/dev/null) || continue
        case $args in
            *QtWebEngineProcess*) type=$(sed -nE 's/.*--type=([a-z-]+).*/\1/p' <<< "$args")
                [ "$type" = utility ] && type="utility:$(sed -nE 's/.*--utility-sub-type=([A-Za-z0-9_.-]+).*/\1/p' <<< "$args")"
                echo "$pid ${type:-helper}" ;;
        esac
    done
    sleep 0.2
done >> "$work/types" &
watcher_pid=$!

job_args=()
[ "$jobs" != 0 ] && job_args=(--jobs "$jobs")
echo "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
read -r wall cpu <<< "$(measure perf record -e cpu-clock -F 1000 -o "$work/perf.data" -- \
    "$batch" --quiet --no-skip "${job_args[@]}" --folder "$work/out" --report "$work/out.csv" "$work/urls.txt")"
sleep 0.5
kill "$watcher_pid" 2>/dev/null || true
wait "$watcher_pid" 2>/dev/null || true
watcher_pid=""
stop_server
successes=$(grep -c ',Success,' "$work/out.csv" || true)

perf script -i "$work/perf.data" -F pid,tid,comm,ip,dso 2>/dev/null > "$work/samples.txt" || true

/usr/bin/python3 - "$work/samples.txt" "$work/types" "$pages" "$wall" "$cpu" "$successes" "$jobs" <<'PY'
import collections, os, re, sys

samples_file, types_file, pages, wall, cgroup_cpu, successes, jobs = sys.argv[1:8]
pages = int(pages)
types = {}
# A renderer is forked from the zygote and shows the zygote's command line at first.
for line in open(types_file):
    pid, kind = line.split()
    if types.get(pid, "zygote") == "zygote":
        types[pid] = kind
by_type, by_thread, by_library, ours = (collections.Counter() for _ in range(4))
total = 0
sample = re.compile(r"^\s*(.*?)\s+(\d+)/(\d+)\s+\S+\s+\((.*)\)\s*$")
for line in open(samples_file):
    match = sample.match(line)
    if not match:
        continue
    comm, pid, dso = match.group(1), match.group(2), os.path.basename(match.group(4))
    samples = 1
    kind = types.get(pid, "lumivane-batch (program, browser side, GPU thread)")
    if kind == "zygote":
        kind = "renderers (zygote children)"
    if kind.startswith("utility:"):
        kind = "utility (" + kind.split(":", 1)[1].split(".")[-1] + ")"
    total += samples
    by_type[kind] += samples
    by_thread[(kind.split(" ")[0], comm)] += samples
    by_library[dso] += samples
    if kind.startswith("lumivane-batch"):
        ours[dso] += samples


def seconds(samples):
    return samples / 1000.0


print(f"docs corpus: {pages} pages, {successes} Success, --jobs {jobs if jobs != '0' else 'adaptive'}, {float(wall):.1f} s wall")
print(f"CPU: {seconds(total):.1f} s in perf samples, {float(cgroup_cpu):.1f} s by the cgroup;"
      f" {seconds(total) / pages * 1000:.0f} ms per page")
for title, counter, limit in (("process type", by_type, 12), ("thread (process, name)", by_thread, 14),
                              ("library", by_library, 14),
                              ("libraries in the lumivane-batch process", ours, 10)):
    print(f"\nby {title}:                                   CPU ms/page   share")
    for key, samples in counter.most_common(limit):
        name = key if isinstance(key, str) else f"{key[0]} {key[1]}"
        print(f"  {name[:52]:52s} {seconds(samples) / pages * 1000:8.1f} {100 * samples / total:6.1f} %")
PY
