#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for SECONDS each on its corpus.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# New inputs go to BUILD_DIR/fuzz-corpus/TARGET, failing ones to BUILD_DIR/fuzz-artifacts.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2

# Each target's seeds: the test fixtures of its area, plus fuzz/seeds where there are none.
declare -A seeds=(
    [url_list_fuzzer]="tests/fixtures/urllist"
    [ini_fuzzer]="fuzz/seeds/ini tools/news-service/liveupdate/lumivane"
    [brand_fuzzer]="tests/fixtures/brand tests/fixtures/brand-ui"
    [http_reply_fuzzer]="fuzz/seeds/http_reply"
    [http_header_fuzzer]="fuzz/seeds/http_header"
    [news_fuzzer]="fuzz/seeds/news"
    [shrink_fuzzer]="tests/fixtures/ui"
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets < <(printf '%s\n' "${!seeds[@]}" | sort)
fi

# A broken property aborts; ASan then shows where.
export ASAN_OPTIONS="handle_abort=1:${ASAN_OPTIONS:-}"
mkdir -p "$build/fuzz-artifacts"
failed=()
for target in "${targets[@]}"; do
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
    dirs=()
    for dir in ${seeds[$target]}; do
        dirs+=("$source_dir/$dir")
    done
    echo "== $target: ${seconds}s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$build/fuzz-artifacts/$target-" "$corpus" "${dirs[@]}" \
        > "$build/fuzz-artifacts/$target.log" 2>&1; then
        tail -n 40 "$build/fuzz-artifacts/$target.log"
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that failed: ${failed[*]}" >&2
    exit 1
fi
