# Shared by the bench scripts (sourced, not run): the generated synthetic corpus, the corpus
# server, CPU accounting of a run, thumbnail pairs and latency figures. Needs $work (a private
# temp folder) and $root (the repository) set by the caller, and runs from $root.

server_pid=""
stop_server() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    server_pid=""
}

# Ordinary pages: text, a table, CSS blocks, an inline SVG picture; every fifth page is tall.
# Past page 360 the hues come round again, shifted so no two pages look alike.
# Writes $2 of them into folder $1 and prints their paths.
make_synthetic() {
    local site=$1 pages=$2 i r p
    mkdir -p "$site"
    for i in $(seq 1 "$pages"); do
        hue=$(( (i * 37 + i / 360 * 17) % 360 ))
        rows=""
        for r in $(seq 1 12); do rows="$rows<tr><td>$i.$r</td><td>item $r of page $i</td><td>$(( i * r ))</td></tr>"; done
        text=""
        paragraphs=$(( i % 5 == 0 ? 40 : 4 ))
        for p in $(seq 1 $paragraphs); do
            text="$text<p>Paragraph $p of page $i. The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.</p>"
        done
        cat > "$site/page$i.html" <<PAGE
<!DOCTYPE html><html><head><meta charset="utf-8"><title>Page $i</title><style>
body{font-family:sans-serif;margin:20px;background:hsl($hue,60%,95%)}
.hero{height:120px;background:linear-gradient(90deg,hsl($hue,70%,50%),hsl($(( (hue + 90) % 360 )),70%,50%))}
table{border-collapse:collapse}td{border:1px solid #888;padding:2px 8px}</style></head>
<body><div class="hero"></div><h1>Benchmark page $i</h1>
<svg width="160" height="90"><circle cx="45" cy="45" r="40" fill="hsl($hue,80%,40%)"/><rect x="95" y="10" width="60" height="70" fill="#333"/></svg>
<table>$rows</table>$text</body></html>
PAGE
        echo "page$i.html"
    done
}

# Serves folder $1 with bench/page_server.py on a free loopback port; sets base and checks
# that page $2 answers.
start_server() {
    rm -f "$work/port"
    /usr/bin/python3 "$root/bench/page_server.py" "$1" "$work/port" >/dev/null 2>&1 &
    server_pid=$!
    for _ in $(seq 1 50); do
        if [ -s "$work/port" ]; then
            base="http://127.0.0.1:$(cat "$work/port")"
            if /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('$base/$2')" 2>/dev/null; then return; fi
        fi
        sleep 0.1
    done
    echo "$(basename "$0"): the corpus server did not start" >&2
    exit 2
}

# CPU time of a run and all its descendants: a cgroup of its own where we may make one (the
# engine's helper processes are not always reaped by the program), else what wait(2) reports.
cgroup_v1=/sys/fs/cgroup/cpuacct
cgroup_v2=/sys/fs/cgroup
new_cgroup() {
    local group
    for group in "$cgroup_v1/lumivane-bench-$$-$RANDOM" "$cgroup_v2/lumivane-bench-$$-$RANDOM"; do
        if mkdir "$group" 2>/dev/null; then
            if [ -e "$group/cpuacct.usage" ] || [ -e "$group/cpu.stat" ]; then echo "$group"; return; fi
            rmdir "$group"
        fi
    done
}
cgroup_cpu_seconds() {
    if [ -e "$1/cpuacct.usage" ]; then
        echo "$(cat "$1/cpuacct.usage") / 1000000000" | bc -l
    else
        echo "$(awk '/^usage_usec/ {print $2}' "$1/cpu.stat") / 1000000" | bc -l
    fi
}

# Runs "$@" with its output in $work/last.log; prints "wall-seconds cpu-seconds".
measure() {
    local group cpu timing
    group=$(new_cgroup)
    timing=$(mktemp "$work/time.XXXXXX")
    /usr/bin/time -f '%e %U %S' -o "$timing" bash -c \
        'if [ -n "$0" ]; then echo $BASHPID > "$0/cgroup.procs"; fi; exec "$@"' "$group" "$@" \
        >"$work/last.log" 2>&1 || true
    read -r wall user sys < <(tail -1 "$timing")
    cpu=$(echo "$user + $sys" | bc -l)
    if [ -n "$group" ]; then
        cpu=$(cgroup_cpu_seconds "$group")
        for _ in $(seq 1 50); do rmdir "$group" 2>/dev/null && break; sleep 0.1; done
    fi
    echo "$wall $cpu"
}

# As measure, then the whole machine's share of time stolen by the VM's host and the share of
# the rest its cores were busy (user, system, interrupts; from /proc/stat): on a VM whose host
# takes time, the cores cannot be busy for all of the wall time, only for what is left.
measure_machine() {
    local before after wall cpu
    before=$(head -1 /proc/stat)
    read -r wall cpu < <(measure "$@")
    after=$(head -1 /proc/stat)
    /usr/bin/python3 -c '
import sys
before, after = (list(map(int, line.split()[1:9])) for line in sys.argv[1:3])
user, nice, system, idle, iowait, irq, softirq, steal = (b - a for a, b in zip(before, after))
total = sum((user, nice, system, idle, iowait, irq, softirq, steal)) or 1
busy = user + nice + system + irq + softirq
print(sys.argv[3], sys.argv[4], round(100 * steal / total), round(100 * busy / max(total - steal, 1)))
' "$before" "$after" "$wall" "$cpu"
}

# Writes "row<TAB>thumbnail" for a lumivane-batch report.
lumivane_pairs() {
    /usr/bin/python3 -c '
import csv, sys
for row in csv.DictReader(open(sys.argv[1])):
    if row["status"] == "Success":
        print(row["number"] + "\t" + row["file"])' "$1"
}

# Writes "row<TAB>thumbnail" for a folder of rowN.jpg files.
peer_pairs() { find "$1" -name 'row*.jpg' -size +0 | sed -E 's|.*/row([0-9]+)\.jpg$|\1\t&|'; }

# Prints "count median p90" (milliseconds, nearest rank) of a latency column: capture_millis of
# a lumivane-batch report, millis of bench/puppeteer's latency.csv.
latency_figures() {
    /usr/bin/python3 -c '
import csv, math, sys
rows = list(csv.DictReader(open(sys.argv[1])))
column = "capture_millis" if rows and "capture_millis" in rows[0] else "millis"
values = sorted(int(row[column]) for row in rows if row[column])
def rank(p):
    return values[max(0, math.ceil(p * len(values)) - 1)] if values else 0
print(len(values), rank(0.5), rank(0.9))' "$1"
}

puppeteer_ready() {
    command -v node >/dev/null && [ -x /usr/bin/chromium ] || return 1
    [ -d "$root/bench/puppeteer/node_modules/puppeteer-core" ] ||
        (cd "$root/bench/puppeteer" && npm ci --no-audit --no-fund >/dev/null 2>&1)
}
