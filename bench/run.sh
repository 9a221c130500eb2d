#!/usr/bin/env bash
# Runs every benchmark program of a native build tree, one after the other,
# each writing Google Benchmark's JSON to <build>/bench-results/<program>.json,
# then regenerates docs/benchmarks.md and its plots from those files.
#   BENCH_REPETITIONS  repetitions of every benchmark (default 5)
#   BENCH_FILTER       a --benchmark_filter for every program (default: all)
set -euo pipefail
build=${1:-build}
results="$build/bench-results"
repetitions=${BENCH_REPETITIONS:-5}
filter=${BENCH_FILTER:-}
shopt -s nullglob
programs=("$build"/bench/*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no benchmarks built"
  exit 0
fi
mkdir -p "$results"
rm -f "$results"/*.json
for program in "${programs[@]}"; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  echo "=== $name"
  args=(--benchmark_repetitions="$repetitions" --benchmark_display_aggregates_only=true
        --benchmark_out="$results/$name.json" --benchmark_out_format=json)
  [ -n "$filter" ] && args+=(--benchmark_filter="$filter")
  "$program" "${args[@]}"
done
python3 "$(dirname "$0")/report.py" "$results" docs
