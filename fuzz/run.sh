#!/usr/bin/env bash
# Runs every fuzz target of a build tree for FUZZ_SECONDS seconds each, from a
# corpus of its own that starts from fuzz/corpus/<target>/ when there is one.
#
# FUZZ_BUDGET, when set, bounds the whole run: the targets share it equally
# and none runs longer than FUZZ_SECONDS.  Each target is also stopped from
# outside a minute after its time, so that an input the engine cannot
# interrupt cannot hold the run up either.  One line per target gives the
# executions it made, the figure the reliability notes quote.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-30}
budget=${FUZZ_BUDGET:-0}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
targets=("$build"/bin/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets yet"
  exit 0
fi
if [ "$budget" -gt 0 ]; then
  share=$(( budget / ${#targets[@]} ))
  [ "$share" -lt 1 ] && share=1
  [ "$share" -lt "$seconds" ] && seconds=$share
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  echo "--- $name for ${seconds} s"
  timeout --kill-after=10 $(( seconds + 60 )) \
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" "${seeds[@]}" \
    >"$work.log" 2>&1 || { tail -50 "$work.log"; rm -rf "$work" "$work.log"; exit 1; }
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 executions in \2 s/p' "$work.log")
  echo "$name: ${runs:-$(tail -1 "$work.log")}, corpus of $(find "$work" -type f | wc -l) inputs"
  rm -rf "$work" "$work.log"
done
