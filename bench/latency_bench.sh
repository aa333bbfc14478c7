#!/usr/bin/env bash
# Per-page latency of lumivane-batch --jobs 1: the median and 90th percentile of the report's
# capture_millis (navigation to capture) on the bench corpora, one page at a time.
#
#   bench/latency_bench.sh [LUMIVANE_BATCH]              # docs, synthetic and modern, 2 runs each
#   bench/latency_bench.sh --runs 3 --corpus "docs" [LUMIVANE_BATCH]
#
# Corpora as in bench/batch_bench.sh: "docs" (200 pages of python3.11-doc), "synthetic" (50
# generated pages), "modern" (50 generated pages built like today's sites, bench/make_corpus.py).
# Prints one line per run and corpus, and a last line per corpus with the medians over the
# runs. LUMIVANE_BATCH defaults to build/bin/lumivane-batch. About 2 minutes for two runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

corpora="docs synthetic modern"
runs=2
while [ $# -gt 0 ]; do
    case $1 in
        --corpus) corpora=${2:?latency_bench.sh: --corpus needs docs, synthetic or modern}; shift 2 ;;
        --runs) runs=${2:?latency_bench.sh: --runs needs a number}; shift 2 ;;
        -*) echo "latency_bench.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
batch=$(realpath "${1:-build/bin/lumivane-batch}")
[ -x "$batch" ] || { echo "latency_bench.sh: $batch not built" >&2; exit 2; }
docs_html=/usr/share/doc/python3.11/html

work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-latency.XXXXXX")
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
trap 'stop_server; rm -rf "$work"' EXIT

# Writes the corpus $1's page paths to $work/paths.txt and sets site.
prepare() {
    case $1 in
        docs)
            [ -d "$docs_html/library" ] || { echo "python3.11-doc missing: docs corpus left out" >&2; return 1; }
            site=$docs_html
            (cd "$docs_html" && find library reference tutorial howto -name '*.html' | LC_ALL=C sort | head -200) > "$work/paths.txt" ;;
        synthetic)
            site="$work/site-synthetic"
            make_synthetic "$site" 50 > "$work/paths.txt" ;;
        modern)
            site="$work/site-modern"
            /usr/bin/python3 bench/make_corpus.py modern "$site" > "$work/paths.txt" ;;
        *) echo "latency_bench.sh: unknown corpus $1" >&2; exit 2 ;;
    esac
}

# The median over the runs of column $1 of $work/runs (the mean of the middle two for an even count).
median_of() {
    awk -v column="$1" '{print $column}' "$work/runs" | sort -n |
        awk '{v[NR] = $1} END {printf "%d\n", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2}'
}

echo "lumivane-batch --jobs 1, capture_millis per page; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %4s %6s %10s %8s %8s\n' corpus run pages "median ms" "p90 ms" seconds
for corpus in $corpora; do
    prepare "$corpus" || continue
    start_server "$site" "$(head -1 "$work/paths.txt")"
    sed "s|^|$base/|" "$work/paths.txt" > "$work/urls.txt"
    : > "$work/runs"
    for run in $(seq 1 "$runs"); do
        rm -rf "$work/out" "$work/out.csv"
        read -r wall _ <<< "$(measure "$batch" --quiet --no-skip --jobs 1 --folder "$work/out" --report "$work/out.csv" "$work/urls.txt")"
        read -r count median p90 <<< "$(latency_figures "$work/out.csv")"
        printf '%-10s %4s %6s %10s %8s %8.1f\n' "$corpus" "$run" "$count" "$median" "$p90" "$wall"
        echo "$median $p90" >> "$work/runs"
    done
    stop_server
    printf '%-10s %4s %6s %10s %8s\n' "$corpus" median "" "$(median_of 1)" "$(median_of 2)"
done
