#!/bin/bash
# The whole job as a user does it, driven from outside the program only: the real quorvik-demo in a
# real window under Xvfb (with a window manager), against quorvik-sim. Log in through the browser,
# query three keywords, filter with a delete word, de-duplicate, export an .xls and an .xlsx file
# through the real save dialog, answer No to the question, close the window. Then check the files
# against what the simulator served, and that the program left nothing in the user's folders (HOME
# and the XDG folders point at empty ones). Before that, a first start whose counter request never
# gets an answer shows that the caption stays blank until the counter answers. Screenshots of each
# step stay in the output folder. Each step waits for what the window shows of the one before (or,
# where the window shows nothing of it, for the simulator's log), never for a fixed time.
# The simulator runs on free ports, its platform over HTTPS with the build's own certificate, which
# only the demo trusts.
#   whole_job.sh <quorvik-demo> <quorvik-sim> <e2e_check_export> <output folder>
set -euo pipefail
demo=$1 sim=$2 checker=$3 out=$4
keywords=(男装 连衣裙 女鞋)
delete_word=毛衣
records=200

rm -rf "$out" && mkdir -p "$out"
# The report date is yesterday's as the query runs: the checker accepts the one of this day or of the
# day the job ends, so a job across midnight passes.
started=$(date +%s)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

step=0
shot() { step=$((step + 1)); import -window root "$out/$(printf %02d "$step")-$1.png"; }
fail() { echo "whole job: $*" >&2; shot failure || true; exit 1; }
# Waits until a visible window whose name matches $1 exists and prints its id.
window() {
  for _ in $(seq 1 300); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits until no visible window whose name matches $1 is left.
gone() {
  for _ in $(seq 1 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# What a part of a window shows (its client area's x y width height), as a checksum of its pixels.
look() { import -window "$1" -crop "${4}x${5}+${2}+${3}" +repage rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
# Waits until that part of the window no longer shows what the checksum $6 stands for.
changed() {
  for _ in $(seq 1 300); do
    [ "$(look "$1" "$2" "$3" "$4" "$5")" != "$6" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits until that part of the window shows the same twice in a row, a third of a second apart.
settled() {
  local last now
  last=$(look "$1" "$2" "$3" "$4" "$5")
  for _ in $(seq 1 300); do
    sleep 0.3
    now=$(look "$1" "$2" "$3" "$4" "$5")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  return 1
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
# Waits until the caption of the window $1 holds $2.
caption_holds() {
  for _ in $(seq 1 300); do
    [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == *"$2"* ]] && return 0
    sleep 0.1
  done
  return 1
}
# Waits until the window $1 is the active one, whose widgets get the keys.
active() {
  for _ in $(seq 1 300); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Where the main window's status label and result list are, and the login page's form.
status_label=(8 592 776 24)
result_list=(8 112 760 472)
login_form=(300 50 480 260)
# Chinese text reaches the program the way a user's paste does. xclip owns the clipboard only some
# time after it starts, so the paste waits until it does, and then until the program has fetched the
# text (xclip, verbose, counts the requests it answered).
pastes=0
paste() {
  pastes=$((pastes + 1))
  local log="$out/xclip-$pastes.log"
  printf '%s' "$1" | xclip -verbose -selection clipboard >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 300); do grep -q 'request number 1' "$log" && break; sleep 0.1; done
  xdotool key ctrl+v
  for _ in $(seq 1 300); do grep -q 'request number 2' "$log" && break; sleep 0.1; done
  grep -q 'request number 2' "$log" || fail "the program did not take the pasted text from the clipboard"
  sleep 0.2
}
sim_requests() { grep -c "$1" "$out/sim.log" || true; }
wait_requests() {
  for _ in $(seq 1 600); do [ "$(sim_requests "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "the simulator saw fewer than $2 requests for $1"
}

exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$out/display")"
# The window manager keeps its files in a home folder of its own, apart from the test's and the
# program's.
wm_home="$out/openbox-home"
mkdir -p "$wm_home"
HOME="$wm_home" XDG_CONFIG_HOME="$wm_home/.config" XDG_CACHE_HOME="$wm_home/.cache" \
  XDG_DATA_HOME="$wm_home/.local/share" XDG_STATE_HOME="$wm_home/.local/state" openbox >/dev/null 2>&1 &
pids+=($!)

# The first counter request gets no answer: it belongs to the first start below.
"$sim" --records "$records" --fault counter:stall:1 >"$out/sim.out" 2>"$out/sim.log" &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^https-port' "$out/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^https-port' "$out/sim.out" || { cat "$out/sim.log" >&2; fail "the simulator did not start"; }
export QUORVIK_SIM_HTTP="127.0.0.1:$(sed -n 's/^port //p' "$out/sim.out")"
export QUORVIK_SIM_HTTPS="127.0.0.1:$(sed -n 's/^https-port //p' "$out/sim.out")"

# The program runs with the user's folders pointed at empty ones, to see what it leaves there.
user="$out/user"
folders=(home config cache data state runtime)
for f in "${folders[@]}"; do mkdir -p "$user/$f"; done
chmod 700 "$user/runtime"
run_demo() {
  HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_CACHE_HOME="$user/cache" XDG_DATA_HOME="$user/data" \
    XDG_STATE_HOME="$user/state" XDG_RUNTIME_DIR="$user/runtime" "$demo" >>"$out/quorvik.log" 2>&1 &
}

# Until the counter answers, the title bar shows nothing (not the program's file name). The counter
# request goes out as the window opens; the simulator never answers it (nor logs it).
run_demo
first=$!
pids+=($first)
blank=""
for _ in $(seq 1 300); do
  blank=$(xdotool search --onlyvisible --pid "$first" 2>/dev/null | head -1) || true
  [ -n "$blank" ] && break
  sleep 0.1
done
[ -n "$blank" ] || fail "the first start showed no window"
sleep 0.5
shot blank-caption
caption=$(xdotool getwindowname "$blank")
[ -z "${caption// /}" ] || fail "the caption before the counter answered was '$caption'"
kill "$first"
wait "$first" 2>/dev/null || true

run_demo
app=$!
pids+=($app)

main=$(window '^Quorvik') || fail "the main window did not open"
# The window cannot be maximised: its Motif hints leave out that function (0x10), and the window
# manager allows no maximise (openbox still draws the button of its theme, disabled).
hints=$(xprop -id "$main" _MOTIF_WM_HINTS)
functions=$(echo "$hints" | sed -n 's/.*= *\(0x[0-9a-f]*\), *\(0x[0-9a-f]*\),.*/\1 \2/p')
read -r flags functions <<<"$functions"
[ -n "$flags" ] && (( (flags & 1) && !(functions & 0x10) )) || fail "the window may be maximised: $hints"
actions=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
[[ "$actions" != *MAXIMIZE* ]] || fail "the window manager allows a maximise: $actions"
wait_requests "count1" 1
caption_holds "$main" "今日使用次数" || fail "the caption never showed the use counts"
shot main-window

# Log in through the browser, as the seller does.
click "$main" 72 86
login=$(window '^登录直通车$') || fail "the login window did not open"
wait_requests "GET / " 1
drawn "$login" "${login_form[@]}" || fail "the login page was never drawn"
click "$login" 600 400
xdotool key Tab
paste 演示卖家
xdotool key Tab
xdotool type --delay 20 demo123
shot login-page
form=$(look "$login" "${login_form[@]}")
xdotool key Return
wait_requests "POST /login 302" 1
# The browser followed the login's redirect and shows the seller's page, its cookies taken.
wait_requests "GET / " 2
changed "$login" "${login_form[@]}" "$form" || fail "the page after the login was never drawn"
click "$login" 560 524
window '^信息：$' >/dev/null || fail "no message after the login"
shot login-confirmed
xdotool key Return
gone '^登录直通车$' || fail "the login window stayed open"

# Three keywords, no pause between them.
click "$main" 150 35
paste "$(printf '%s\n' "${keywords[@]}" | head -c -1)"
click "$main" 385 89
xdotool key Up Up Return
sleep 0.3
click "$main" 369 34
wait_requests "POST /report/getRelatedBidwordList.htm 200" 3
# The window shows nothing but the rows when a query ends: the list has taken the last answer's rows
# when it stops changing.
settled "$main" "${result_list[@]}" || fail "the list never stopped changing after the query"
shot query

# Filter with one delete word, then de-duplicate.
# Each pass ends by writing the status label (筛选完毕, then 提示:共n/去除m), after its last change of
# the list.
click "$main" 880 325
paste "$delete_word"
status=$(look "$main" "${status_label[@]}")
click "$main" 829 547
changed "$main" "${status_label[@]}" "$status" || fail "the status label never showed the filter's end"
shot filtered
status=$(look "$main" "${status_label[@]}")
click "$main" 933 548
changed "$main" "${status_label[@]}" "$status" || fail "the status label never showed the de-duplication's end"
shot deduplicated

# Export through the real save dialog, twice, and answer No to the question.
for name in words.xls words.xlsx; do
  click "$main" 498 32
  dialog=$(window '^另存为$') || fail "no save dialog"
  active "$dialog" || fail "the save dialog never became the active window"
  xdotool key ctrl+a
  xdotool type --delay 5 "$out/$name"
  shot "save-$name"
  xdotool key Return
  window '^信息：$' >/dev/null || fail "no question after exporting $name"
  shot "question-$name"
  xdotool key Escape
  gone '^信息：$' || fail "the question stayed open"
done

# Close the window as a user does; the program ends with code 0.
wmctrl -i -c "$(printf '0x%x' "$main")"
for _ in $(seq 1 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end after its window closed"
code=0
wait "$app" || code=$?
[ "$code" -eq 0 ] || fail "the program ended with code $code"

"$checker" "$started" "$records" "$delete_word" "$out/words.xls" "$out/words.xlsx" "${keywords[@]}"

# The program keeps nothing between runs: the user's folders are as empty as before.
# The web engine makes the system's shared certificate database (~/.pki/nssdb) at its first HTTPS
# connection, as every program on it does; it holds nothing of the run.
left=$(cd "$user" && find . -mindepth 2 -not -path './home/.pki' -not -path './home/.pki/*' | sort)
[ -z "$left" ] || fail "the program left files in the user's folders: $left"
echo "whole job: screenshots and files in $out"
