#!/bin/bash
# The cost of --block-ads per page: the documentation corpus captured without and with it,
# alternately, in the same run, so both see the same machine load.
#
#   bench/adblock_bench.sh [ROUNDS]        # default 2 rounds of each
#   LUMIVANE_BENCH_MODES="off requests on" bench/adblock_bench.sh 3
# Modes: off (no lists), on (--block-ads), requests (a --header, which puts the same request
# interceptor in every page without the lists: what the interception itself costs).
# lumivane-batch comes from $LUMIVANE_BIN_DIR (default build/bin) and runs with
# --jobs $LUMIVANE_BENCH_JOBS (default 2); EasyList and EasyPrivacy are read where the program
# reads them (XDG_DATA_DIRS may point elsewhere). EasyList spares loopback addresses and
# localhost its generic hiding rules, so the pages are asked for as docs.example, which the
# engine resolves to the loopback server. Prints one line per run: seconds, pages/min, CPU
# seconds per page, Success rows and the median capture_millis.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$(mktemp -d)
# shellcheck source=bench/bench_lib.sh
. "$root/bench/bench_lib.sh"
trap 'stop_server; rm -rf "$work"' EXIT

rounds=${1:-2}
jobs=${LUMIVANE_BENCH_JOBS:-2}
bin=${LUMIVANE_BIN_DIR:-build/bin}/lumivane-batch
docs_html=/usr/share/doc/python3.11/html
if [ ! -d "$docs_html" ]; then
    echo "adblock_bench.sh: $docs_html is missing (scripts/install-deps.sh bench)" >&2
    exit 2
fi
pages=$(cd "$docs_html" && find library reference tutorial howto -name '*.html' | LC_ALL=C sort | head -200)
start_server "$docs_html" "$(echo "$pages" | head -1)"
echo "$pages" | sed "s|^|${base/127.0.0.1/docs.example}/|" > "$work/list.txt"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --host-resolver-rules=\"MAP docs.example 127.0.0.1\""
count=$(wc -l < "$work/list.txt")

printf '%-10s %8s %9s %10s %8s %14s\n' mode seconds pages/min "CPU s/page" success "median ms"
for round in $(seq 1 "$rounds"); do
    for mode in ${LUMIVANE_BENCH_MODES:-off on}; do
        rm -rf "$work/out" "$work/report.csv"
        extra=()
        case $mode in
            on) extra=(--block-ads) ;;
            requests) extra=(--header 'X-Bench: 1') ;;
        esac
        read -r wall cpu < <(measure "$bin" --jobs "$jobs" --quiet --no-skip --format jpg \
            --folder "$work/out" --report "$work/report.csv" "${extra[@]}" "$work/list.txt")
        success=$(grep -c ',Success,' "$work/report.csv" || true)
        read -r _ median _ < <(latency_figures "$work/report.csv")
        printf '%-10s %8.1f %9.0f %10.3f %8s %14s\n' "$mode/$round" "$wall" \
            "$(echo "$count * 60 / $wall" | bc -l)" "$(echo "$cpu / $count" | bc -l)" \
            "$success/$count" "$median"
    done
done
