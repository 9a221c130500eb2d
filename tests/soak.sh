#!/usr/bin/env bash
# Runs the tests whose names match SOAK_PATTERN (make soak passes the suites
# of SOAK_SUITES) SOAK_RUNS times in a row -- a test's runs stop at its first
# failure -- under each leg of SOAK_LEGS, pinned to the cores SOAK_CPUS, the
# way a small CI machine runs them; then, once on each leg and on the same
# cores, the tests labelled "soak", which no test preset runs (processes
# killed at random while they call the settings functions).  The legs must
# be built.  One line per leg and run gives what passed.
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

  # The labelled soak, under the leg's build directory (the presets leave it
  # out).
  if [ "$leg" = native ]; then dir=build; else dir=build/$leg; fi
  log=$(mktemp)
  start=$(date +%s)
  taskset -c "$cpus" ctest --test-dir "$dir" -L '^soak$' -V >"$log" 2>&1
  result=$?
  figures=$(grep -o 'soak: .*' "$log" | head -1)
  echo "=== soak $leg, killed processes: $([ $result -eq 0 ] && echo passed || echo FAILED)" \
       "(${figures:-no figures}), $(( $(date +%s) - start )) s"
  if [ $result -ne 0 ]; then
    grep -E "Failure|Expected|Which is|Actual|\*\*\*Failed|\*\*\*Timeout" "$log" | head -20
    status=1
  fi
  rm -f "$log"
done
exit $status
