#!/bin/sh
# Runs a command with an X display for wine's windows: the caller's DISPLAY when it has one, else an
# Xvfb of the command's own (a free display number, chosen by Xvfb itself), stopped when it ends.
set -eu
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r display <"$fifo"
rm -f "$fifo"
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
