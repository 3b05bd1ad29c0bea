#!/bin/bash
# The whole job across midnight. Every process of the job (the script's own `date`, the simulator, the
# program and its browser, the checker) runs on a clock that libfaketime moves to a few seconds before
# the next midnight: the real clock plus a fixed offset, so it runs at the real pace and every process
# reads the same time. The job starts on one day and ends on the next, and the query asks for
# yesterday's report of whichever day it ran on; the checker must take either.
#   across_midnight.sh <whole-job script> <its arguments>...
#
# The job runs under the `faketime` wrapper, not under a bare LD_PRELOAD: libfaketime shares its state
# through a semaphore and a memory segment that the first process to load it creates and removes when
# it exits. Preloaded into the job's shell, that first process is the shell, and each subshell it forks
# removes them again on its way out, so programs started later cannot open them and exit. The wrapper
# creates them before the job, outlives every process of it, and removes them afterwards.
set -euo pipefail

command -v faketime >/dev/null || { echo "across midnight: no faketime (scripts/setup installs it)" >&2; exit 1; }

# Four seconds before the next midnight: the program takes longer than that to start, log in and
# query, so the day changes while the job runs, whatever this machine's speed.
now=$(date +%s)
target=$(date -d "tomorrow 00:00:00" +%s)
offset=$((target - 4 - now))
moved() { faketime -f "+$offset" "$@"; }

started=$(moved date +%F)
moved "$@"
ended=$(moved date +%F)
[ "$started" != "$ended" ] || { echo "across midnight: the job began and ended on $started" >&2; exit 1; }
echo "across midnight: began on $started, ended on $ended"
