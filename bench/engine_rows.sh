#!/usr/bin/env bash
# The lumivane-batch figures of every engine table in bench/README.md, for one binary: the
# tricky pages (twice), the --jobs 1 latency (two runs of each corpus), the CPU split and the
# batch figures on the documentation corpus (beside Puppeteer networkidle0 alone, the
# reference of the wrong-page check; the other peers' figures do not change with our engine).
# About 25 minutes on a busy 2-core machine.
#
#   bench/engine_rows.sh [LUMIVANE_BATCH]       # default build/bin/lumivane-batch
set -euo pipefail
cd "$(dirname "$0")/.."
batch=$(realpath "${1:-build/bin/lumivane-batch}")
[ -x "$batch" ] || { echo "engine_rows.sh: $batch not built" >&2; exit 2; }

for run in 1 2; do
    echo "== tricky pages, run $run"
    bench/tricky_bench.sh --no-puppeteer "$batch"
done
echo "== latency"
bench/latency_bench.sh --runs 2 "$batch"
echo "== CPU split"
bench/profile_split.sh "$batch"
echo "== batch, docs corpus"
LUMIVANE_BIN_DIR=$(dirname "$batch") LUMIVANE_BENCH_PEERS=networkidle0 bench/batch_bench.sh --corpus docs
