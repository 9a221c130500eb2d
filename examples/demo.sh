#!/usr/bin/env bash
# The tour of `make demo`: lays the example system directory into a fresh
# build/demo-root (the board's disk) and runs vkstool on it, printing each
# command before what it answers.  Usage: examples/demo.sh BUILD_DIR [--lay-only]
# (--lay-only: lay the root out afresh and stop, as README's examples start).
set -euo pipefail

build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
tool=$build/bin/vkstool
root=$build/demo-root
system=$root/c/zq-rt/system

rm -rf "$root"
mkdir -p "$system"
cp -R "$here/system/." "$system/"
cp "$build"/examples/system/*.out "$build"/examples/system/*.vke "$system/"
cp "$system/motiondd.out" "$system/Last/motiondd.out"
cp "$build/lib/zqrpcs.out" "$system/"
# The products were installed an hour ago; a product file of the last few
# seconds would be merged again at every start until it is older.
touch -d '-1 hour' "$system"/*.vkr
export ZQRT_ROOT=$(cd "$root" && pwd)
if [ "${2:-}" = --lay-only ]; then
    echo "laid out $ZQRT_ROOT"
    exit 0
fi

if [ -t 1 ]; then bold=$'\033[1m' plain=$'\033[0m'; else bold='' plain=''; fi
say() { printf '\n%s# %s%s\n' "$bold" "$*" "$plain"; }
# A word is shown as a user would type it: bare when the shell leaves it
# alone, else in single quotes.
shellWord() {
    if [[ $1 =~ ^[A-Za-z0-9_./:=@+{}-]+$ ]]; then printf '%s' "$1"
    else printf "'%s'" "${1//\'/\'\\\'\'}"; fi
}
run() {
    local shown=""
    for word in "$@"; do shown+=" $(shellWord "$word")"; done
    printf '$ vkstool%s\n' "$shown"
    "$tool" "$@" || printf '(exit status %d)\n' $?
}

cat <<INTRO
The board's disk is $root (ZQRT_ROOT); its system directory
/c/zq-rt/system holds three products' registration files (motion.vkr, io.vkr,
safety.vkr), their dictionary modules, the settings file zul.ini, the trace
file vkstrace.txt (errors and warnings) and a previous installation in Last/.
The module's own trace lines, when there are any, go to standard error.
INTRO

say "The first use of the registrar merges the product files into vks.vkr."
run merge
say "What is registered now: the store's own dictionary vksdd and the products' components."
run components
say "One component in full, with the string resources its product file brought."
run component DriveResourceExpert
say "Experts serving the diagnostics binding class, indexed from BINDING_CLASSES."
run binding object-expert 359D77E9-8FFC-47EA-A7CD-F4AA0928A5A6
say "A string resource of every component in one file, joined."
run resource motionexperts.vke DisplayName --separator ", "
say "The storage server's settings from zul.ini (and its cookie from the jar, vksjar.ini)."
run settings server
say "A local client of the offline storage line2: its endpoint is allocated in the jar."
run settings client --storage line2
say "The server's identity: created on the first call, the same ever after."
run identity
run identity
say "Loading the dictionaries as the store does when it starts."
run load-dictionaries
say "The dictionaries of the previous installation."
run previous list
say "The store registers the new dictionaries' schema fragments and acknowledges them."
run acknowledge
say "The motion package is reinstalled: a new file time, so it is merged and awaits acknowledgement again."
touch -d '-1 minute' "$system/motion.vkr"
run merge
run components --type dictionary
run acknowledge
say "The same answers as JSON, for scripts."
run --json merge
printf '\nThe files the tour left are in %s.\n' "$system"
