#!/usr/bin/env bash
# Settled captures on hard pages: how many of about 40 generated pages whose content arrives
# or moves after load (bench/make_corpus.py tricky) each tool captures settled, how many of
# the wrong page, and at what latency.
#
#   bench/tricky_bench.sh [LUMIVANE_BATCH]             # lumivane-batch and Puppeteer
#   bench/tricky_bench.sh --no-puppeteer [LUMIVANE_BATCH]   # only the lumivane-batch row
#                                            # (Puppeteer still makes its 10 s references)
#   bench/tricky_bench.sh --jobs 4 [LUMIVANE_BATCH]    # lumivane-batch at --jobs 4 (default 1)
#
# A thumbnail is settled when it equals (bench/check_thumbs.py --settled) a capture of the same
# page taken 10 s later by the same tool: lumivane-batch --delay 10000, Puppeteer 'load' and a
# 10 s wait (a row lumivane-batch cannot capture that way takes Puppeteer's). It is of the
# wrong page when another page's 10 s capture is closer than its own in the top fifth, the
# title band that every state of a tricky page shares.
# Latency is the report's capture_millis (navigation to capture) and Puppeteer's goto to
# screenshot, one page at a time; Puppeteer pages still waiting after 10 s are captured then
# ("timeouts"). LUMIVANE_BATCH defaults to build/bin/lumivane-batch. About 4 minutes (1.5 with
# --no-puppeteer). LUMIVANE_BENCH_KEEP=1 keeps the captures and reports.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=1
puppeteer=yes
while [ $# -gt 0 ]; do
    case $1 in
        --jobs) jobs=${2:?tricky_bench.sh: --jobs needs a number}; shift 2 ;;
        --no-puppeteer) puppeteer=no; shift ;;
        -*) echo "tricky_bench.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
batch=$(realpath "${1:-build/bin/lumivane-batch}")
[ -x "$batch" ] || { echo "tricky_bench.sh: $batch not built" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-tricky.XXXXXX")
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
if [ -n "${LUMIVANE_BENCH_KEEP:-}" ]; then
    trap 'stop_server; echo "files kept in $work"' EXIT
else
    trap 'stop_server; rm -rf "$work"' EXIT
fi

/usr/bin/python3 bench/make_corpus.py tricky "$work/site" > "$work/paths.txt"
start_server "$work/site" "$(head -1 "$work/paths.txt")"
sed "s|^|$base/|" "$work/paths.txt" > "$work/urls.txt"
pages=$(wc -l < "$work/urls.txt")
reference_jobs=11

# The 10 s references of both tools run side by side while the machine is otherwise idle
# enough: they only wait.
lumivane_run() { "$batch" --quiet --no-skip --folder "$1" --report "$1.csv" "${@:2}" "$work/urls.txt" >/dev/null 2>&1 || true; }
lumivane_run "$work/lumivane-late" --jobs "$reference_jobs" --delay 10000 &
late_pid=$!
# Puppeteer's is made even without its rows: a row lumivane-batch cannot capture late borrows it.
if puppeteer_ready; then
    node bench/puppeteer/capture.mjs "$work/urls.txt" "$work/puppeteer-late" "$reference_jobs" load 10000 10000 \
        >/dev/null 2>&1 || true
    peer_pairs "$work/puppeteer-late" > "$work/puppeteer-late.pairs"
elif [ "$puppeteer" = yes ]; then
    echo "node, chromium or bench/puppeteer's packages missing: Puppeteer left out" >&2
    puppeteer=no
fi
wait "$late_pid"
lumivane_pairs "$work/lumivane-late.csv" > "$work/lumivane-late.pairs"
# A row the 10 s run of lumivane-batch could not capture takes Puppeteer's 10 s picture.
if [ -s "$work/puppeteer-late.pairs" ]; then
    awk -F'\t' 'NR == FNR {own[$1] = 1; next} !($1 in own)' "$work/lumivane-late.pairs" \
        "$work/puppeteer-late.pairs" > "$work/borrowed.pairs"
    cat "$work/borrowed.pairs" >> "$work/lumivane-late.pairs"
fi

echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A figures
tools=()
name="lumivane-batch --jobs $jobs"
figures[$name]=$(measure "$batch" --quiet --no-skip --folder "$work/lumivane" --report "$work/lumivane.csv" --jobs "$jobs" "$work/urls.txt")
lumivane_pairs "$work/lumivane.csv" > "$work/lumivane.pairs"
declare -A pairs=([$name]="$work/lumivane.pairs") references=([$name]="$work/lumivane-late.pairs") latency=([$name]="$work/lumivane.csv")
tools+=("$name")
if [ "$puppeteer" = yes ]; then
    for wait_until in networkidle0 load; do
        name="Puppeteer $wait_until, 1 page"
        out="$work/puppeteer-$wait_until"
        figures[$name]=$(measure node bench/puppeteer/capture.mjs "$work/urls.txt" "$out" 1 "$wait_until" 0 10000)
        peer_pairs "$out" > "$out.pairs"
        pairs[$name]="$out.pairs"
        references[$name]="$work/puppeteer-late.pairs"
        latency[$name]="$out/latency.csv"
        tools+=("$name")
    done
fi

# Names the pages not captured settled: "t16", "t16(wrong)", "t16(no capture)".
not_settled() {
    local row=0 path verdict
    while read -r path; do
        row=$((row + 1))
        verdict=$(awk -v row="$row" '$1 == row {print $3}' "$1")
        case $verdict in
            settled) ;;
            "") printf '%s(no capture) ' "${path%.html}" ;;
            not-settled) printf '%s ' "${path%.html}" ;;
            *) printf '%s(%s) ' "${path%.html}" "$verdict" ;;
        esac
    done < "$work/paths.txt"
}

echo "tricky corpus: $pages pages, 800x600 capture, 200x150 JPEG, settled = equal to the same tool's capture 10 s later"
printf '%-34s %8s %6s %6s %10s %8s %8s %8s\n' tool settled wrong blank "median ms" "p90 ms" seconds timeouts
for tool in "${tools[@]}"; do
    read -r blank wrong _ settled <<< "$(bench/check_thumbs.py --settled --band 0.2 "${pairs[$tool]}" "${references[$tool]}" "$work/verdicts")"
    read -r _ median p90 <<< "$(latency_figures "${latency[$tool]}")"
    read -r wall _ <<< "${figures[$tool]}"
    timeouts=$(grep -c ',timeout$' "${latency[$tool]}" 2>/dev/null || true)
    printf '%-34s %8s %6s %6s %10s %8s %8.1f %8s\n' "$tool" "$settled/$pages" "$wrong" "$blank" "$median" "$p90" "$wall" "${timeouts:-0}"
    echo "    not settled: $(not_settled "$work/verdicts" "${pairs[$tool]}")"
done
