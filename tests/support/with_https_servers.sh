#!/bin/sh
# Runs a command with the HTTPS test servers of a Linux helper (tests/support/https_servers/main.cpp,
# built by the ci preset) running: with_https_servers.sh HELPER COMMAND [ARGUMENT...]. Their ports and
# test authority go to the command in QUORVIK_HTTPS_SERVERS; the helper ends with the command.
set -eu
helper=$1
shift
if [ ! -x "$helper" ]; then
  echo "with_https_servers: $helper is missing; build the ci preset first" >&2
  exit 1
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
"$helper" >"$fifo" &
servers=$!
trap 'kill "$servers" 2>/dev/null || true; wait "$servers" 2>/dev/null || true' EXIT
read -r line <"$fifo"
rm -f "$fifo"
status=0
QUORVIK_HTTPS_SERVERS=$line "$@" || status=$?
exit "$status"
