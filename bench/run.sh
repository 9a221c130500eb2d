#!/usr/bin/env bash
# Runs every benchmark program of a native build tree, one after the other.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
programs=("$build"/bench/*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no benchmarks built"
  exit 0
fi
for program in "${programs[@]}"; do
  [ -x "$program" ] || continue
  echo "=== $(basename "$program")"
  "$program" --benchmark_counters_tabular=true
done
