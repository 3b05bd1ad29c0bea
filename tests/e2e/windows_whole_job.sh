#!/bin/bash
# The whole job (whole_job_driver.sh) on Windows: the real quorvik-demo.exe under wine and Xvfb,
# driven from outside only, against the Linux quorvik-sim. The embedded browser under wine fetches
# pages and keeps their cookies but draws nothing, so the simulator runs with --login-on-home-page:
# the browser's first load of the home page completes the login, and what follows is real (the
# cookies read from the WinINet store, the token, the queries). The login is 登录直通车, then
# 登录成功点我 and the box; it alone waits a second for the cookies, of which the browser under wine
# shows nothing. Afterwards the one registry value the program writes is checked, and a new start
# follows a long query, stops it, meets a session the simulator lets expire and answers the close
# question (follow_stop_and_close). The wine prefix stays in the output folder when a step fails.
# There is no window manager: every window is focused before it is typed into or clicked, and the
# main window is closed with Alt+F4, which wine turns into the system menu's Close.
# The simulator runs on free ports, its platform over HTTPS with the ci build's own certificate; the
# job's prefix trusts that build's authority (trust_root.exe puts it into the prefix's root store), as
# no Windows but the test's does.
#   windows_whole_job.sh <quorvik-demo.exe> <quorvik-sim> <e2e_check_export> <output folder>
#                        <trust_root.exe> <certificate authority, PEM>
# quorvik-sim, e2e_check_export and the authority are those of the ci build.
set -euo pipefail
demo=$1 sim=$2 checker=$3 out=$4 trust=$5 authority=$6
job="windows whole job"
# The sessions expire after five report answers with bid words (follow_stop_and_close).
sim_options=(--login-on-home-page --expire-after 5)
# wine reads the X clipboard when the program pastes, but at most once in two seconds (its
# SELECTION_UPDATE_DELAY): a paste sooner after the last one would get the last one's text. (wine
# asks xclip for nothing before the paste, and turns the line feeds into CR LF.)
paste_gap=2.2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=whole_job_driver.sh
. "$(dirname "$0")/whole_job_driver.sh"

for program in "$sim" "$checker" "$authority"; do
  [ -e "$program" ] || { echo "$job: no $program; build the ci preset first:" \
    "cmake --preset ci && cmake --build --preset ci --target quorvik-sim e2e_check_export" >&2; exit 1; }
done

# A prefix of the job's own, made on the job's display: cookies and registry values of an earlier
# run cannot help this one, and wine shows no window of a desktop that was made without a display.
wine_run() { "$root/scripts/wine-run" "$out" "$@"; }
# The prefix, made now (on the display) rather than by the first start, whose time it would take.
prepare_system() {
  export WINEPREFIX="$out/wine-prefix"
  wine_run wineboot >/dev/null 2>&1
  wine_run "$trust" "Z:$authority" >"$out/trust.log" 2>&1 ||
    fail "the prefix did not take the authority: $(cat "$out/trust.log")"
}
# Started straight from here, so that $! is the program's own process (wine runs it in the process
# that scripts/wine-run execs into).
run_demo() { "$root/scripts/wine-run" "$out" "$demo" >>"$out/quorvik.log" 2>&1 & }
# The windows of the program that runs now ($app, once set): wine gives each X window the process id.
visible() {
  if [ -n "${app:-}" ]; then
    xdotool search --all --onlyvisible --pid "$app" --name "$1" 2>/dev/null
  else
    xdotool search --onlyvisible --name "$1" 2>/dev/null
  fi
}
# Without a window manager the X window of a wine window is its client area, so a click's places are
# the layout's own, as under Linux.
focus() { xdotool windowfocus --sync "$1"; }
# The caption is blank, but wine names the X window's class after the executable.
first_window() { xdotool search --onlyvisible --classname "^$(basename "$demo")\$" 2>/dev/null | head -1; }
# Waits until the window with id $1 is no longer shown.
gone_window() {
  for _ in $(seq 1 300); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
    sleep 0.1
  done
  return 1
}
# SIGKILL: a wine process still ran a second after SIGTERM here.
end_first_start() {
  kill -KILL "$1"
  wait "$1" 2>/dev/null || true
  gone_window "$2" || fail "the first start's window stayed after its process ended"
}
# The maximise check asks the window manager what it allows; this job runs without one.
check_main_window() { :; }
# The browser's load of the home page sets the session, the click hands it to the program.
log_in() {
  # Counted on from the requests of an earlier start or login.
  local homes login box
  homes=$(sim_requests "GET / ")
  click "$main" 72 86
  login=$(window '^登录直通车$') || fail "the login window did not open"
  wait_requests "GET / " $((homes + 1))
  sleep 1
  shot login-window
  click "$login" 560 524
  box=$(window '^信息：$') || fail "no message after the login"
  shot login-confirmed
  focus "$box"
  xdotool key Return
  gone '^登录直通车$' || fail "the login window stayed open"
  grep -q "GET /bpenv/getLoginUserInfo.htm 200" "$out/sim.log" || fail "the program never asked for the token"
}
focus_dialog() { sleep 0.5; focus "$1"; }
program_path() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# The common save dialog's question takes N for No.
answer_no() { focus "$1"; xdotool key n; }
# A box's Yes is its default button.
answer_yes() { focus "$1"; xdotool key Return; }
# wine makes a window the active one (the one its keys go to) when it is clicked, not when X gives
# it the focus: the main window is clicked on its empty background first.
close_main() { click "$main" 900 600; xdotool key alt+F4; }
# The one registry value the program writes: the browser's standards mode for its own executable.
check_leftovers() {
  wine_run reg query 'HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION' \
    /v "$(basename "$demo")" >/dev/null 2>&1 || fail "the program did not set the browser's standards mode"
}
end_session() { [ ! -d "$out/wine-prefix" ] || WINEPREFIX="$out/wine-prefix" wineserver -k 2>/dev/null || true; }

whole_job
follow_stop_and_close
# The prefix goes once the job has passed.
WINEPREFIX="$out/wine-prefix" wineserver -k 2>/dev/null || true
rm -rf "$out/wine-prefix" "$out/locale"
