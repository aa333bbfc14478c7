#!/usr/bin/env bash
# CPU seconds per page and pages per minute of lumivane-batch on the documentation corpus with
# extra Chromium flags, each set against the program as it is, in alternating runs so that a
# drift in the machine's load falls on all of them alike; and whether the thumbnails stay
# those of the plain runs (within check_thumbs.py's tolerance).
#
#   bench/flag_bench.sh [--runs N] [--jobs J] LUMIVANE_BATCH 'FLAGS' ['FLAGS' ...]
#   bench/flag_bench.sh build/bin/lumivane-batch '--num-raster-threads=1' '--js-flags=--lite-mode'
#
# Each FLAGS is one set, given to the program in QTWEBENGINE_CHROMIUM_FLAGS (which it merges with
# its own). Prints one line per run and set, then per set the medians over the runs and how many
# of its thumbnails equal the first plain run's. Default: 3 runs, the default --jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=3
jobs=()
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=${2:?flag_bench.sh: --runs needs a number}; shift 2 ;;
        --jobs) jobs=(--jobs "${2:?flag_bench.sh: --jobs needs a number}"); shift 2 ;;
        -*) echo "flag_bench.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
batch=$(realpath "${1:?flag_bench.sh: give the lumivane-batch binary}")
shift
[ -x "$batch" ] || { echo "flag_bench.sh: $batch not built" >&2; exit 2; }
sets=("" "$@")
docs_html=/usr/share/doc/python3.11/html
[ -d "$docs_html/library" ] || { echo "flag_bench.sh: python3.11-doc missing" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumivane-flags.XXXXXX")
# shellcheck source=bench/bench_lib.sh
source bench/bench_lib.sh
trap 'stop_server; rm -rf "$work"' EXIT

(cd "$docs_html" && find library reference tutorial howto -name '*.html' | LC_ALL=C sort | head -200) > "$work/paths.txt"
start_server "$docs_html" "$(head -1 "$work/paths.txt")"
sed "s|^|$base/|" "$work/paths.txt" > "$work/urls.txt"
pages=$(wc -l < "$work/urls.txt")

label() { echo "${1:-(as built)}"; }

echo "docs corpus, $pages pages; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-4s %8s %10s %10s  %s\n' run seconds pages/min "CPU s/pg" flags
for run in $(seq 1 "$runs"); do
    for i in "${!sets[@]}"; do
        out="$work/set$i-run$run"
        read -r wall cpu < <(QTWEBENGINE_CHROMIUM_FLAGS="${sets[$i]}" measure "$batch" --quiet \
            --no-skip "${jobs[@]}" --folder "$out" --report "$out.csv" "$work/urls.txt")
        lumivane_pairs "$out.csv" > "$out.pairs"
        ok=$(wc -l < "$out.pairs")
        echo "$i $wall $cpu $ok" >> "$work/figures"
        printf '%-4s %8.1f %10.1f %10.3f  %s (%s/%s Success)\n' "$run" "$wall" \
            "$(echo "$pages * 60 / $wall" | bc -l)" "$(echo "$cpu / $pages" | bc -l)" \
            "$(label "${sets[$i]}")" "$ok" "$pages"
    done
done

# The median of column $2 of the figures of set $1.
median() {
    awk -v set="$1" -v column="$2" '$1 == set {print $column}' "$work/figures" | sort -g |
        awk '{v[NR] = $1} END {printf "%.3f\n", (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2}'
}

echo
echo "medians of $runs runs; thumbnails equal to the first plain run's (check_thumbs.py tolerance)"
printf '%10s %10s %8s %9s  %s\n' pages/min "CPU s/pg" "x CPU" equal flags
plain_cpu=$(median 0 3)
for i in "${!sets[@]}"; do
    wall=$(median "$i" 2)
    cpu=$(median "$i" 3)
    equal=$(/usr/bin/python3 bench/check_thumbs.py --settled "$work/set$i-run1.pairs" \
        "$work/set0-run1.pairs" | awk '{print $4 "/" $3}')
    printf '%10.1f %10.3f %8.3f %9s  %s\n' "$(echo "$pages * 60 / $wall" | bc -l)" \
        "$(echo "$cpu / $pages" | bc -l)" "$(echo "$cpu / $plain_cpu" | bc -l)" "$equal" \
        "$(label "${sets[$i]}")"
done
