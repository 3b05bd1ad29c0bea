#!/bin/bash
# The whole job of whole_job.sh on Windows: the real quorvik-demo.exe under wine and Xvfb, driven from
# outside only, against the Linux quorvik-sim. The embedded browser under wine fetches pages and keeps
# their cookies but draws nothing, so the simulator runs with --login-on-home-page: the browser's
# first load of the home page completes the login, and what follows is real (the cookies read from
# the WinINet store, the token, the queries). Log in (登录直通车, then 登录成功点我, answer the box),
# query three keywords, filter with a delete word, de-duplicate, export an .xls and an .xlsx file
# through the common save dialog, answer No to the question, close the window: exit code 0. Then check
# the files against what the simulator served. Before that, a first start whose counter request never
# gets an answer shows that the caption stays blank until the counter answers. Screenshots of each
# step stay in the output folder, and so does the wine prefix when a step fails. The steps wait for
# what the window shows, or for the simulator's log, as in whole_job.sh; only the login waits a second
# for the cookies, of which the browser under wine shows nothing.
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
root=$(cd "$(dirname "$0")/../.." && pwd)
keywords=(男装 连衣裙 女鞋)
delete_word=毛衣
records=200

for program in "$sim" "$checker" "$authority"; do
  [ -e "$program" ] || { echo "windows whole job: no $program; build the ci preset first:" \
    "cmake --preset ci && cmake --build --preset ci --target quorvik-sim e2e_check_export" >&2; exit 1; }
done
rm -rf "$out" && mkdir -p "$out"
out=$(cd "$out" && pwd)
# For the report date: the checker accepts yesterday's of this day or of the day the job ends.
started=$(date +%s)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ ! -d "$out/wine-prefix" ] || WINEPREFIX="$out/wine-prefix" wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

step=0
shot() { step=$((step + 1)); import -window root "$out/$(printf %02d "$step")-$1.png"; }
fail() { echo "windows whole job: $*" >&2; shot failure || true; exit 1; }
# A prefix of the job's own, made on the job's display: cookies and registry values of an earlier
# run cannot help this one, and wine shows no window of a desktop that was made without a display.
wine_run() { "$root/scripts/wine-run" "$out" "$@"; }
export WINEPREFIX="$out/wine-prefix"
# The windows of the program that runs now ($app, once set): wine gives each X window the process id.
visible() {
  if [ -n "${app:-}" ]; then
    xdotool search --all --onlyvisible --pid "$app" --name "$1" 2>/dev/null
  else
    xdotool search --onlyvisible --name "$1" 2>/dev/null
  fi
}
# Waits until a visible window whose name matches $1 exists and prints its id.
window() {
  for _ in $(seq 1 300); do
    local id
    id=$(visible "$1" | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits until no visible window whose name matches $1 is left.
gone() {
  for _ in $(seq 1 300); do
    visible "$1" >/dev/null || return 0
    sleep 0.1
  done
  return 1
}
# Waits until the window with id $1 is no longer shown.
gone_window() {
  for _ in $(seq 1 300); do
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
    sleep 0.1
  done
  return 1
}
focus() { xdotool windowfocus --sync "$1"; }
# Without a window manager the X window of a wine window is its client area, so the places are the
# layout's own, as in whole_job.sh.
click() { focus "$1"; xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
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
# Waits until the caption of the window $1 holds $2.
caption_holds() {
  for _ in $(seq 1 300); do
    [[ "$(xdotool getwindowname "$1" 2>/dev/null)" == *"$2"* ]] && return 0
    sleep 0.1
  done
  return 1
}
# Where the main window's status label and result list are.
status_label=(8 592 776 24)
result_list=(8 112 760 472)
# Chinese text reaches the program the way a user's paste does; wine turns the line feeds into CR LF.
# wine reads the X clipboard when the program pastes, but at most once in two seconds (its
# SELECTION_UPDATE_DELAY): a paste sooner after the last one would get the last one's text. So each
# paste waits out that interval after the one before, and then waits until the program has fetched
# the text from xclip (verbose, xclip counts the requests it answered; wine asks nothing before the
# paste).
pastes=0
paste() {
  pastes=$((pastes + 1))
  local log="$out/xclip-$pastes.log"
  [ "$pastes" -eq 1 ] || sleep 2.2
  printf '%s' "$1" | xclip -verbose -selection clipboard >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 300); do grep -q 'request number 1' "$log" && break; sleep 0.1; done
  xdotool key ctrl+v
  for _ in $(seq 1 300); do grep -q 'request number 2' "$log" && return 0; sleep 0.1; done
  fail "the program did not take the pasted text from the clipboard: $(cat "$log")"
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
DISPLAY=":$(head -1 "$out/display")"
export DISPLAY
# The prefix, made now (on the display) rather than by the first start, whose time it would take.
wine_run wineboot >/dev/null 2>&1
wine_run "$trust" "Z:$authority" >"$out/trust.log" 2>&1 || fail "the prefix did not take the authority: $(cat "$out/trust.log")"

# The first counter request gets no answer: it belongs to the first start below.
"$sim" --records "$records" --login-on-home-page --fault counter:stall:1 >"$out/sim.out" 2>"$out/sim.log" &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^https-port' "$out/sim.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^https-port' "$out/sim.out" || fail "the simulator did not start"
export QUORVIK_SIM_HTTP="127.0.0.1:$(sed -n 's/^port //p' "$out/sim.out")"
export QUORVIK_SIM_HTTPS="127.0.0.1:$(sed -n 's/^https-port //p' "$out/sim.out")"

# Started straight from here, so that $! is the program's own process (wine runs it in the process
# that scripts/wine-run execs into).
run_demo() { "$root/scripts/wine-run" "$out" "$demo" >>"$out/quorvik.log" 2>&1 & }

# Until the counter answers, the title bar shows nothing (wine names the X window's class after the
# executable, so the window is found without a caption). The counter request goes out as the window
# opens; the simulator never answers it (nor logs it).
run_demo
first=$!
pids+=("$first")
blank=""
for _ in $(seq 1 300); do
  blank=$(xdotool search --onlyvisible --classname "^$(basename "$demo")\$" 2>/dev/null | head -1) || true
  [ -n "$blank" ] && break
  sleep 0.1
done
[ -n "$blank" ] || fail "the first start showed no window"
sleep 0.5
shot blank-caption
caption=$(xdotool getwindowname "$blank")
[ -z "${caption// /}" ] || fail "the caption before the counter answered was '$caption'"
# SIGKILL: a wine process still ran a second after SIGTERM here.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
gone_window "$blank" || fail "the first start's window stayed after its process ended"

run_demo
app=$!
pids+=("$app")

main=$(window '^Quorvik') || fail "the main window did not open"
wait_requests "count1" 1
caption_holds "$main" "今日使用次数" || fail "the caption never showed the use counts"
shot main-window

# Log in: the browser's load of the home page sets the session, the click hands it to the program.
click "$main" 72 86
login=$(window '^登录直通车$') || fail "the login window did not open"
wait_requests "GET / " 1
sleep 1
shot login-window
click "$login" 560 524
box=$(window '^信息：$') || fail "no message after the login"
shot login-confirmed
focus "$box"
xdotool key Return
gone '^登录直通车$' || fail "the login window stayed open"
grep -q "GET /bpenv/getLoginUserInfo.htm 200" "$out/sim.log" || fail "the program never asked for the token"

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

# Export through the common save dialog, twice, and answer No (its key N) to the question.
for name in words.xls words.xlsx; do
  click "$main" 498 32
  dialog=$(window '^另存为$') || fail "no save dialog"
  sleep 0.5
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 5 "$(wine_run winepath -w "$out/$name" 2>/dev/null | tr -d '\r')"
  shot "save-$name"
  xdotool key Return
  question=$(window '^信息：$') || fail "no question after exporting $name"
  shot "question-$name"
  focus "$question"
  xdotool key n
  gone '^信息：$' || fail "the question stayed open"
done

# Close the window as a user does; the program ends with code 0.
# Without a window manager wine makes a window the active one (the one its keys go to) when it is
# clicked, not when X gives it the focus: the main window is clicked on its empty background first.
click "$main" 900 600
xdotool key alt+F4
for _ in $(seq 1 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end after its window closed"
code=0
wait "$app" || code=$?
[ "$code" -eq 0 ] || fail "the program ended with code $code"

"$checker" "$started" "$records" "$delete_word" "$out/words.xls" "$out/words.xlsx" "${keywords[@]}"

# The one registry value the program writes: the browser's standards mode for its own executable.
wine_run reg query 'HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION' \
  /v "$(basename "$demo")" >/dev/null 2>&1 || fail "the program did not set the browser's standards mode"
WINEPREFIX="$out/wine-prefix" wineserver -k 2>/dev/null || true
rm -rf "$out/wine-prefix" "$out/locale"
echo "windows whole job: screenshots and files in $out"
