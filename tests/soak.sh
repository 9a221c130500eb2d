#!/usr/bin/env bash
# Runs the tests whose names match SOAK_PATTERN (make soak passes the suites
# of SOAK_SUITES) SOAK_RUNS times in a row -- a test's runs stop at its first
# failure -- under each leg of SOAK_LEGS, pinned to the cores SOAK_CPUS, the
# way a small CI machine runs them.  The legs must be built.  One line per leg
# gives what passed.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${SOAK_RUNS:-50}
jobs=${SOAK_JOBS:-2}
cpus=${SOAK_CPUS:-0,1}
legs=${SOAK_LEGS:-native asan tsan ppc}
pattern=${SOAK_PATTERN:?SOAK_PATTERN names the suites to soak}
status=0
for leg in $legs; do
  log=$(mktemp)
  start=$(date +%s)
  taskset -c "$cpus" ctest --preset "$leg" -R "$pattern" -j "$jobs" --repeat until-fail:"$runs" \
    >"$log" 2>&1
  result=$?
  summary=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 tests, \1 failed/p' "$log" | tail -1)
  echo "=== soak $leg: ${summary:-no summary} ($runs runs each, cores $cpus), $(( $(date +%s) - start )) s"
  if [ $result -ne 0 ]; then
    grep -E "\*\*\*Failed|\*\*\*Timeout|\(Failed\)|\(Timeout\)" "$log" | head -20
    status=1
  fi
  rm -f "$log"
done
exit $status
