#!/usr/bin/env bash
# Pages per minute, CPU seconds per page and cores busy of lumivane-batch against its peers,
# all in the same run, on local corpora served on 127.0.0.1; or, with --memory N, the peak
# memory of a lumivane-batch run over N rows.
#
#   bench/batch_bench.sh                     # speed: both corpora, every tool present
#   bench/batch_bench.sh --corpus synthetic  # only the 50 generated pages (or: docs)
#   bench/batch_bench.sh --memory 500        # memory: 500 rows at the default --jobs
#   LUMIVANE_BENCH_JOBS="1 4" bench/batch_bench.sh   # also time these fixed --jobs values
#
# Corpora: "synthetic" is 50 generated pages; "docs" is 200 pages of Debian's python3.11-doc
# HTML. lumivane-batch comes from $LUMIVANE_BIN_DIR (default build/bin) and runs at its
# default --jobs. The peers are a Puppeteer pool (bench/puppeteer: puppeteer-core driving
# Debian's chromium, four pages each in its own browser context, networkidle0, sharp for the
# 200x150 JPEG; installed here with npm), Debian's cutycapt and wkhtmltoimage (package
# wkhtmltopdf) with ImageMagick's convert. A missing peer or corpus is reported and left out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

corpora="synthetic docs"
memory_rows=0
while [ $# -gt 0 ]; do
    case $1 in
        --corpus) corpora=${2:?batch_bench.sh: --corpus needs synthetic or docs}; shift 2 ;;
        --memory) memory_rows=${2:?batch_bench.sh: --memory needs a number of rows}; shift 2 ;;
        *) echo "batch_bench.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
bin=${LUMIVANE_BIN_DIR:-build/bin}
batch="$(cd "$(dirname "$bin/lumivane-batch")" && pwd)/lumivane-batch"
[ -x "$batch" ] || { echo "batch_bench.sh: $batch not built" >&2; exit 2; }
docs_html=/usr/share/doc/python3.11/html
cores=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-bench.XXXXXX")
server_pid=""
stop_server() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    server_pid=""
}
cleanup() {
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT

# Ordinary pages: text, a table, CSS blocks, an inline SVG picture; every fifth page is tall.
make_synthetic() {
    local site=$1 pages=50 i r p
    mkdir -p "$site"
    for i in $(seq 1 $pages); do
        hue=$(( i * 37 % 360 ))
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

# The first 200 pages of the Python documentation in a fixed order: library, reference and
# tutorial pages with their style sheets, scripts and pictures.
list_docs() {
    (cd "$docs_html" && find library reference tutorial howto -name '*.html' | LC_ALL=C sort | head -200)
}

free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# Serves folder $1 on a free loopback port; sets base and checks page $2 answers.
start_server() {
    local port
    port=$(free_port)
    /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 -d "$1" >/dev/null 2>&1 &
    server_pid=$!
    base="http://127.0.0.1:$port"
    for _ in $(seq 1 50); do
        if /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('$base/$2')" 2>/dev/null; then return; fi
        sleep 0.1
    done
    echo "batch_bench.sh: the corpus server did not start" >&2
    exit 2
}

# CPU time of a run and all its descendants: a cgroup of its own where we may make one (the
# engine's helper processes are not always reaped by the program), else what wait(2) reports.
cgroup_v1=/sys/fs/cgroup/cpuacct
cgroup_v2=/sys/fs/cgroup
new_cgroup() {
    local group
    for group in "$cgroup_v1/lumivane-bench-$$" "$cgroup_v2/lumivane-bench-$$"; do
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

# Runs "$@"; prints "wall-seconds cpu-seconds".
measure() {
    local group cpu
    group=$(new_cgroup)
    /usr/bin/time -f '%e %U %S' -o "$work/time" bash -c \
        'if [ -n "$0" ]; then echo $BASHPID > "$0/cgroup.procs"; fi; exec "$@"' "$group" "$@" \
        >"$work/last.log" 2>&1 || true
    read -r wall user sys < <(tail -1 "$work/time")
    cpu=$(echo "$user + $sys" | bc -l)
    if [ -n "$group" ]; then
        cpu=$(cgroup_cpu_seconds "$group")
        for _ in $(seq 1 50); do rmdir "$group" 2>/dev/null && break; sleep 0.1; done
    fi
    echo "$wall $cpu"
}

# Writes "row<TAB>thumbnail" for a lumivane-batch report.
lumivane_pairs() {
    /usr/bin/python3 -c '
import csv, sys
for row in csv.DictReader(open(sys.argv[1])):
    if row["status"] == "Success":
        print(row["number"] + "\t" + row["file"])' "$1"
}

peer_loop() {
    local out=$1 one=$2 row=0 url
    mkdir -p "$out"
    while read -r url; do
        row=$((row + 1))
        "$one" "$url" "$out/row$row.png" >/dev/null 2>&1 || true
        convert "$out/row$row.png" -crop 800x600+0+0 +repage -scale '200x150!' "$out/row$row.jpg" 2>/dev/null || true
    done < "$work/urls.txt"
}
cutycapt_one() { QT_QPA_PLATFORM=offscreen cutycapt --url="$1" --out="$2" --min-width=800 --min-height=600; }
wkhtmltoimage_one() { QT_QPA_PLATFORM=offscreen wkhtmltoimage -q --width 800 --height 600 "$1" "$2"; }
export -f peer_loop cutycapt_one wkhtmltoimage_one
export work

peer_pairs() { find "$1" -name 'row*.jpg' -size +0 | sed -E 's|.*/row([0-9]+)\.jpg$|\1\t&|'; }

puppeteer_ready() {
    command -v node >/dev/null && [ -x /usr/bin/chromium ] || return 1
    [ -d bench/puppeteer/node_modules/puppeteer-core ] ||
        (cd bench/puppeteer && npm ci --no-audit --no-fund >/dev/null 2>&1)
}

# Times every tool on the corpus of $1 and prints its table.
bench_corpus() {
    local corpus=$1 pages site first
    declare -A figures pairs
    local tools=()
    if [ "$corpus" = synthetic ]; then
        site="$work/site"
        make_synthetic "$site" > "$work/paths.txt"
    else
        [ -d "$docs_html/library" ] || { echo "python3.11-doc missing: docs corpus left out" >&2; return; }
        site=$docs_html
        list_docs > "$work/paths.txt"
    fi
    first=$(head -1 "$work/paths.txt")
    start_server "$site" "$first"
    sed "s|^|$base/|" "$work/paths.txt" > "$work/urls.txt"
    pages=$(wc -l < "$work/urls.txt")

    local name out jobs
    for jobs in default ${LUMIVANE_BENCH_JOBS:-}; do
        name="lumivane-batch --jobs $jobs"
        out="$work/$corpus-lumivane-$jobs"
        if [ "$jobs" = default ]; then
            name="lumivane-batch (default --jobs)"
            figures[$name]=$(measure "$batch" --quiet --no-skip --folder "$out" --report "$out.csv" "$work/urls.txt")
        else
            figures[$name]=$(measure "$batch" --quiet --no-skip --folder "$out" --report "$out.csv" --jobs "$jobs" "$work/urls.txt")
        fi
        lumivane_pairs "$out.csv" > "$out.pairs"
        pairs[$name]="$out.pairs"
        tools+=("$name")
    done
    local pptr="puppeteer-core + chromium (4 contexts)"
    if puppeteer_ready; then
        name=$pptr
        out="$work/$corpus-puppeteer"
        figures[$name]=$(measure node bench/puppeteer/capture.mjs "$work/urls.txt" "$out" 4)
        peer_pairs "$out" > "$out.pairs"
        pairs[$name]="$out.pairs"
        tools+=("$name")
    else
        echo "node, chromium or bench/puppeteer's packages missing: Puppeteer left out" >&2
    fi
    for peer in cutycapt wkhtmltoimage; do
        if command -v "$peer" >/dev/null && command -v convert >/dev/null; then
            name="$peer + convert"
            out="$work/$corpus-$peer"
            figures[$name]=$(measure bash -c "peer_loop '$out' ${peer}_one")
            peer_pairs "$out" > "$out.pairs"
            pairs[$name]="$out.pairs"
            tools+=("$name")
        else
            echo "$peer or convert missing: left out" >&2
        fi
    done
    stop_server

    # The Puppeteer captures are the reference for wrong-page checks; without them, the first tool's.
    local reference=${pairs[$pptr]:-${pairs[${tools[0]}]}}
    local puppeteer_wall=${figures[$pptr]:-}
    echo
    echo "corpus $corpus: $pages pages, 800x600 capture, 200x150 JPEG, $cores cores"
    printf '%-40s %7s %9s %8s %10s %11s %10s %6s %6s\n' tool seconds pages/min "x pptr" "CPU s/page" "cores busy" thumbnails blank wrong
    local wall cpu rate ratio made
    for tool in "${tools[@]}"; do
        read -r wall cpu <<< "${figures[$tool]}"
        rate=$(echo "scale=1; $pages * 60 / $wall" | bc -l)
        ratio="-"
        [ -n "$puppeteer_wall" ] && ratio=$(echo "scale=2; ${puppeteer_wall%% *} / $wall" | bc -l)
        made=$(wc -l < "${pairs[$tool]}")
        read -r blank wrong _ <<< "$(bench/check_thumbs.py "${pairs[$tool]}" "$reference")"
        printf '%-40s %7.1f %9s %8s %10.3f %10.0f%% %10s %6s %6s\n' "$tool" "$wall" "$rate" "$ratio" \
            "$(echo "$cpu / $pages" | bc -l)" "$(echo "100 * $cpu / ($wall * $cores)" | bc -l)" \
            "$made/$pages" "$blank" "$wrong"
    done
}

# Sums the resident memory (kB) of a process and all its descendants.
tree_rss() {
    local pid=$1 total=0 child rss
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    total=$(( total + ${rss:-0} ))
    for child in $(cat "/proc/$pid/task/"*/children 2>/dev/null); do
        total=$(( total + $(tree_rss "$child") ))
    done
    echo "$total"
}

run_memory() {
    make_synthetic "$work/site" > "$work/paths.txt"
    start_server "$work/site" page1.html
    for i in $(seq 1 "$memory_rows"); do echo "$base/page$(( (i - 1) % 50 + 1 )).html?row=$i"; done > "$work/rows.txt"
    local start
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/main-peak" "$batch" --quiet --folder "$work/memory" \
        --report "$work/memory.csv" "$work/rows.txt" &
    local timer=$! peak=0 samples="" rss batch_pid
    sleep 0.2
    batch_pid=$(cat "/proc/$timer/task/"*/children 2>/dev/null | awk '{print $1}')
    while kill -0 "$timer" 2>/dev/null; do
        rss=$(tree_rss "${batch_pid:-$timer}")
        [ "$rss" -gt "$peak" ] && peak=$rss
        done_rows=$(( $(wc -l < "$work/memory.csv" 2>/dev/null || echo 1) - 1 ))
        samples="$samples $done_rows:$rss"
        sleep 0.5
    done
    wait "$timer" || true
    local seconds
    seconds=$(echo "$(date +%s.%N) - $start" | bc -l)
    echo "rows: $memory_rows  jobs: default  seconds: $(printf %.1f "$seconds")  successes: $(grep -c ',Success,' "$work/memory.csv")"
    echo "peak RSS of the lumivane-batch process: $(( $(cat "$work/main-peak") / 1024 )) MB"
    echo "peak RSS of its whole process tree (sampled every 0.5 s): $(( peak / 1024 )) MB"
    echo "tree RSS (MB) by rows done:"
    echo "$samples" | tr ' ' '\n' | awk -F: 'NF == 2 { printf "  %5d rows  %4d MB\n", $1, $2 / 1024 }' |
        awk 'NR % 10 == 1'
}

if [ "$memory_rows" -gt 0 ]; then
    run_memory
    exit 0
fi
echo "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
for corpus in $corpora; do
    bench_corpus "$corpus"
done
