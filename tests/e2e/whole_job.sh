#!/bin/bash
# The whole job (whole_job_driver.sh) on Linux: the real quorvik-demo in a real window under Xvfb,
# with a window manager (openbox), driven with xdotool. The login goes through the embedded browser
# as the seller's does: the demo account typed into the platform's page, the page after the login's
# redirect, then 登录成功点我 and the box. The window cannot be maximised. The program runs with the
# user's folders (HOME and the XDG folders) pointed at empty ones, and leaves nothing in them. Its
# platform runs over HTTPS with the build's own certificate, which only the demo trusts.
#   whole_job.sh <quorvik-demo> <quorvik-sim> <e2e_check_export> <output folder>
set -euo pipefail
demo=$1 sim=$2 checker=$3 out=$4
job="whole job"
# The sessions expire after five report answers with bid words (follow_stop_and_close).
sim_options=(--expire-after 5)
paste_gap=0
# shellcheck source=whole_job_driver.sh
. "$(dirname "$0")/whole_job_driver.sh"

# Where the login page's form is.
login_form=(300 50 480 260)
user_folders=(home config cache data state runtime)

# The window manager keeps its files in a home folder of its own, apart from the test's and the
# program's. The program starts only once the window manager runs: a window mapped while openbox is
# still starting can be left unmapped for good (seen on a loaded machine), and the job would wait
# for a window that never shows. openbox runs its --startup command once it manages windows.
prepare_system() {
  local wm_home="$out/openbox-home"
  mkdir -p "$wm_home"
  HOME="$wm_home" XDG_CONFIG_HOME="$wm_home/.config" XDG_CACHE_HOME="$wm_home/.cache" \
    XDG_DATA_HOME="$wm_home/.local/share" XDG_STATE_HOME="$wm_home/.local/state" \
    openbox --startup "touch '$out/openbox-running'" >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 1 300); do [ -e "$out/openbox-running" ] && break; sleep 0.1; done
  [ -e "$out/openbox-running" ] || fail "the window manager did not start"
  local f
  for f in "${user_folders[@]}"; do mkdir -p "$out/user/$f"; done
  chmod 700 "$out/user/runtime"
}
run_demo() {
  local user="$out/user"
  HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_CACHE_HOME="$user/cache" XDG_DATA_HOME="$user/data" \
    XDG_STATE_HOME="$user/state" XDG_RUNTIME_DIR="$user/runtime" "$demo" >>"$out/quorvik.log" 2>&1 &
}
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
# The window manager gives the focus to the window a click lands in.
focus() { :; }
first_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }
end_first_start() {
  kill "$1"
  wait "$1" 2>/dev/null || true
}
# The window cannot be maximised: its Motif hints leave out that function (0x10), and the window
# manager allows no maximise (openbox still draws the button of its theme, disabled).
check_main_window() {
  local hints functions flags actions
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS)
  functions=$(echo "$hints" | sed -n 's/.*= *\(0x[0-9a-f]*\), *\(0x[0-9a-f]*\),.*/\1 \2/p')
  read -r flags functions <<<"$functions"
  [ -n "$flags" ] && (( (flags & 1) && !(functions & 0x10) )) || fail "the window may be maximised: $hints"
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
  [[ "$actions" != *MAXIMIZE* ]] || fail "the window manager allows a maximise: $actions"
}
# Waits until that part of the window shows more than one colour: something is drawn there.
drawn() {
  for _ in $(seq 1 300); do
    [ "$(import -window "$1" -crop "${4}x${5}+${2}+${3}" +repage -format %k info: 2>/dev/null || echo 0)" -gt 1 ] &&
      return 0
    sleep 0.1
  done
  return 1
}
# Log in through the browser, as the seller does.
log_in() {
  # Counted on from the requests of an earlier start.
  local homes logins
  homes=$(sim_requests "GET / ")
  logins=$(sim_requests "POST /login 302")
  click "$main" 72 86
  local login form
  login=$(window '^登录直通车$') || fail "the login window did not open"
  wait_requests "GET / " $((homes + 1))
  drawn "$login" "${login_form[@]}" || fail "the login page was never drawn"
  click "$login" 600 400
  xdotool key Tab
  paste 演示卖家
  xdotool key Tab
  xdotool type --delay 20 demo123
  shot login-page
  form=$(look "$login" "${login_form[@]}")
  xdotool key Return
  wait_requests "POST /login 302" $((logins + 1))
  # The browser followed the login's redirect and shows the seller's page, its cookies taken.
  wait_requests "GET / " $((homes + 2))
  changed "$login" "${login_form[@]}" "$form" || fail "the page after the login was never drawn"
  click "$login" 560 524
  window '^信息：$' >/dev/null || fail "no message after the login"
  shot login-confirmed
  xdotool key Return
  gone '^登录直通车$' || fail "the login window stayed open"
}
# Waits until the window $1 is the active one, whose widgets get the keys.
active() {
  for _ in $(seq 1 300); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
focus_dialog() { active "$1" || fail "the save dialog never became the active window"; }
program_path() { echo "$1"; }
answer_no() { xdotool key Escape; }
# Yes is the box's default button.
answer_yes() { xdotool key Return; }
close_main() { wmctrl -i -c "$(printf '0x%x' "$main")"; }
# The program keeps nothing between runs: the user's folders are as empty as before.
# The web engine makes the system's shared certificate database (~/.pki/nssdb) at its first HTTPS
# connection, as every program on it does; it holds nothing of the run.
check_leftovers() {
  local left
  left=$(cd "$out/user" && find . -mindepth 2 -not -path './home/.pki' -not -path './home/.pki/*' | sort)
  [ -z "$left" ] || fail "the program left files in the user's folders: $left"
}
# openbox is one of the job's own processes: nothing more to end.
end_session() { :; }

whole_job
follow_stop_and_close
