#!/usr/bin/env bash
# Pages per minute, CPU seconds per page and cores busy of lumivane-batch against its peers,
# all in the same run, on local corpora served on 127.0.0.1; or, with --memory N, the peak
# memory of a lumivane-batch run over N rows.
#
#   bench/batch_bench.sh                     # speed: synthetic, synthetic500 and docs
#   bench/batch_bench.sh --corpus docs       # one corpus (or a quoted list: "docs modern")
#   bench/batch_bench.sh --memory 500        # memory: 500 rows at the default --jobs
#   LUMIVANE_BENCH_JOBS="1 4" bench/batch_bench.sh   # also time these fixed --jobs values
#   LUMIVANE_BENCH_PEERS=networkidle0 bench/batch_bench.sh   # only these peers (default:
#                                            # "networkidle0 load cutycapt wkhtmltoimage")
#
# Corpora: "synthetic" is 50 generated pages, "synthetic500" 500 of them (start-up and the
# last pages draining weigh less); "docs" is 200 pages of Debian's python3.11-doc HTML;
# "modern" is 50 generated pages built like today's sites (bench/make_corpus.py). They are
# served by bench/page_server.py. lumivane-batch comes from $LUMIVANE_BIN_DIR (default
# build/bin) and runs at its default --jobs. The peers are a Puppeteer pool (bench/puppeteer:
# puppeteer-core driving Debian's chromium, four pages each in its own browser context, once
# waiting for networkidle0 and once for load, sharp for the 200x150 JPEG; installed here with
# npm), Debian's cutycapt and wkhtmltoimage (package wkhtmltopdf), two pages at a time, with
# ImageMagick's convert. A missing peer or corpus is reported and left out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

corpora="synthetic synthetic500 docs"
memory_rows=0
while [ $# -gt 0 ]; do
    case $1 in
        --corpus) corpora=${2:?batch_bench.sh: --corpus needs synthetic, synthetic500, docs or modern}; shift 2 ;;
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
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
trap 'stop_server; rm -rf "$work"' EXIT

# The first 200 pages of the Python documentation in a fixed order: library, reference and
# tutorial pages with their style sheets, scripts and pictures.
list_docs() {
    (cd "$docs_html" && find library reference tutorial howto -name '*.html' | LC_ALL=C sort | head -200)
}

# Runs a one-page peer over the list, two pages at a time, and shrinks each capture.
peer_one() {
    local one=$1 out=$2 row=$3 url=$4
    "$one" "$url" "$out/row$row.png" >/dev/null 2>&1 || true
    convert "$out/row$row.png" -crop 800x600+0+0 +repage -scale '200x150!' "$out/row$row.jpg" 2>/dev/null || true
}
peer_loop() {
    local out=$1 one=$2
    mkdir -p "$out"
    awk '{print NR, $0}' "$work/urls.txt" | xargs -P 2 -L 1 bash -c 'peer_one "$0" "$1" "$2" "$3"' "$one" "$out"
}
cutycapt_one() { QT_QPA_PLATFORM=offscreen cutycapt --url="$1" --out="$2" --min-width=800 --min-height=600; }
wkhtmltoimage_one() { QT_QPA_PLATFORM=offscreen wkhtmltoimage -q --width 800 --height 600 "$1" "$2"; }
export -f peer_one peer_loop cutycapt_one wkhtmltoimage_one
export work

peers=${LUMIVANE_BENCH_PEERS:-networkidle0 load cutycapt wkhtmltoimage}
wanted() { [[ " $peers " == *" $1 "* ]]; }

# Times every tool on the corpus of $1 and prints its table.
bench_corpus() {
    local corpus=$1 pages site first
    declare -A figures pairs
    local tools=()
    site="$work/site-$corpus"
    case $corpus in
        synthetic) make_synthetic "$site" 50 > "$work/paths.txt" ;;
        synthetic500) make_synthetic "$site" 500 > "$work/paths.txt" ;;
        modern) /usr/bin/python3 bench/make_corpus.py modern "$site" > "$work/paths.txt" ;;
        docs)
            [ -d "$docs_html/library" ] || { echo "python3.11-doc missing: docs corpus left out" >&2; return; }
            site=$docs_html
            list_docs > "$work/paths.txt" ;;
        *) echo "batch_bench.sh: unknown corpus $corpus" >&2; exit 2 ;;
    esac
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
            figures[$name]=$(measure_machine "$batch" --quiet --no-skip --folder "$out" --report "$out.csv" "$work/urls.txt")
        else
            figures[$name]=$(measure_machine "$batch" --quiet --no-skip --folder "$out" --report "$out.csv" --jobs "$jobs" "$work/urls.txt")
        fi
        lumivane_pairs "$out.csv" > "$out.pairs"
        pairs[$name]="$out.pairs"
        tools+=("$name")
    done
    local idle="Puppeteer networkidle0 (4 contexts)" load="Puppeteer load (4 contexts)" wait_until
    if puppeteer_ready; then
        for wait_until in networkidle0 load; do
            wanted "$wait_until" || continue
            name="Puppeteer $wait_until (4 contexts)"
            out="$work/$corpus-puppeteer-$wait_until"
            figures[$name]=$(measure_machine node bench/puppeteer/capture.mjs "$work/urls.txt" "$out" 4 "$wait_until")
            peer_pairs "$out" > "$out.pairs"
            pairs[$name]="$out.pairs"
            tools+=("$name")
        done
    else
        echo "node, chromium or bench/puppeteer's packages missing: Puppeteer left out" >&2
    fi
    for peer in cutycapt wkhtmltoimage; do
        wanted "$peer" || continue
        if command -v "$peer" >/dev/null && command -v convert >/dev/null; then
            name="$peer + convert"
            out="$work/$corpus-$peer"
            figures[$name]=$(measure_machine bash -c "peer_loop '$out' ${peer}_one")
            peer_pairs "$out" > "$out.pairs"
            pairs[$name]="$out.pairs"
            tools+=("$name")
        else
            echo "$peer or convert missing: left out" >&2
        fi
    done
    stop_server

    # Puppeteer's networkidle0 captures are the reference for wrong-page checks; without them,
    # the first tool's.
    local reference=${pairs[$idle]:-${pairs[${tools[0]}]}}
    echo
    echo "corpus $corpus: $pages pages, 800x600 capture, 200x150 JPEG, $cores cores"
    printf '%-40s %7s %9s %7s %7s %10s %11s %6s %9s %10s %6s %6s\n' tool seconds pages/min "x idle0" "x load" \
        "CPU s/page" "cores busy" stolen "unstolen" thumbnails blank wrong
    local wall cpu stolen unstolen rate made peer ratios
    for tool in "${tools[@]}"; do
        read -r wall cpu stolen unstolen <<< "${figures[$tool]}"
        rate=$(echo "scale=1; $pages * 60 / $wall" | bc -l)
        ratios=()
        for peer in "$idle" "$load"; do
            if [ -n "${figures[$peer]:-}" ]; then
                ratios+=("$(printf '%.2f' "$(echo "${figures[$peer]%% *} / $wall" | bc -l)")")
            else
                ratios+=("-")
            fi
        done
        made=$(wc -l < "${pairs[$tool]}")
        read -r blank wrong _ <<< "$(bench/check_thumbs.py "${pairs[$tool]}" "$reference")"
        printf '%-40s %7.1f %9s %7s %7s %10.3f %10.0f%% %5s%% %8s%% %10s %6s %6s\n' "$tool" "$wall" "$rate" "${ratios[@]}" \
            "$(echo "$cpu / $pages" | bc -l)" "$(echo "100 * $cpu / ($wall * $cores)" | bc -l)" \
            "$stolen" "$unstolen" "$made/$pages" "$blank" "$wrong"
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
    make_synthetic "$work/site" 50 > "$work/paths.txt"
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
