#!/bin/bash
# The whole job across midnight. Every process of the job (the script's own `date`, the simulator, the
# program and its browser, the checker) runs on a clock that libfaketime moves to a few seconds before
# the next midnight: the real clock plus a fixed offset, so it runs at the real pace and every process
# reads the same time. The job starts on one day and ends on the next, and the query asks for
# yesterday's report of whichever day it ran on; the checker must take either.
#   across_midnight.sh <whole-job script> <its arguments>...
set -euo pipefail

library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1)
[ -n "$library" ] || { echo "across midnight: no libfaketime (scripts/setup installs it)" >&2; exit 1; }

# Four seconds before the next midnight: the program takes longer than that to start, log in and
# query, so the day changes while the job runs, whatever this machine's speed.
now=$(date +%s)
target=$(date -d "tomorrow 00:00:00" +%s)
offset=$((target - 4 - now))
export FAKETIME="+$offset" LD_PRELOAD="$library"

started=$(date +%F)
"$@"
ended=$(date +%F)
[ "$started" != "$ended" ] || { echo "across midnight: the job began and ended on $started" >&2; exit 1; }
echo "across midnight: began on $started, ended on $ended"
