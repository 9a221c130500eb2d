#!/usr/bin/env bash
# Runs every test that uses threads, processes, locks or timing SOAK_ROUNDS
# times in a row (a test's run stops at its first failure) under each leg,
# pinned to the cores SOAK_CPUS, the way a small CI machine runs them.  The
# legs must be built.  One line per leg gives the runs that passed.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${SOAK_ROUNDS:-50}
cpus=${SOAK_CPUS:-0,1}
legs=${SOAK_LEGS:-native asan tsan ppc}
# Test names (suite.case) of the tests that start tasks or processes, take
# locks, sleep or read clocks.
pattern='^(AtomicInt32|CreateGuid\.Concurrent|MakeGUID|GuidMakers|Mutex|MutexSemaphores|NamedEvents|NamedSemaphores|Semaphores|Sleep|TaskDelay|TaskLock|Tasks|Thread|Timestamp|KilledWriters|RegistrarThreads|CvksIniMgr\.HoldsTheLock|SettingsFileLoad|ConversionsLoad|CrashRounds)'
status=0
for leg in $legs; do
  log=$(mktemp)
  start=$(date +%s)
  taskset -c "$cpus" ctest --preset "$leg" -R "$pattern" -j 2 --repeat until-fail:"$rounds" \
    >"$log" 2>&1
  result=$?
  tests=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -1)
  failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  echo "soak $leg: ${tests:-0} tests x $rounds rounds on cpus $cpus, ${failed:-?} failed, $(( $(date +%s) - start )) s"
  if [ $result -ne 0 ]; then
    grep -E "Failed|\*\*\*" "$log" | head -20
    status=1
  fi
  rm -f "$log"
done
exit $status
