# The whole job as a user does it, driven from outside the program only, on either system: the real
# program in a real window under Xvfb, against quorvik-sim. A first start whose counter request never
# gets an answer shows that the caption stays blank until the counter answers. Then: log in, query
# three keywords, filter with a delete word, de-duplicate, sort by 展现指数 descending (two clicks on its
# header), delete the top row (Delete, 是), export an .xls and an .xlsx file through the
# save dialog, answer No to the question, close the window (exit code 0). Then the files are checked
# against what the simulator served, and what the program left behind. Screenshots of each step stay
# in the output folder. Each step waits for what the window shows of the one before (or, where the
# window shows nothing of it, for the simulator's log), never for a fixed time. The simulator runs on
# free ports, its platform over HTTPS with the build's own certificate.
#
# Sourced by a system's script (whole_job.sh, windows_whole_job.sh), which sets demo, sim, checker,
# out, job (the name its messages start with), sim_options (the simulator's options of that system)
# and paste_gap (seconds a paste waits after the one before), defines what that system does its own
# way, then calls whole_job:
#   prepare_system            once the display is up, before the simulator starts
#   run_demo                  starts the program in the background, so that $! is its process
#   visible NAME              the ids of the program's visible windows whose name matches NAME
#   focus WINDOW              before a click goes to the window
#   first_window PID          the id of the window of the first start, once it shows one
#   end_first_start PID WINDOW
#   check_main_window WINDOW
#   log_in                    from the main window ($main) to the session the queries need
#   focus_dialog WINDOW       before the save dialog gets its keys
#   program_path PATH         the exported file's path as the save dialog takes it
#   answer_no WINDOW          to the question after an export
#   answer_yes WINDOW         the default button of a box: Yes to a question, OK to a notice
#   close_main                as a user closes the main window
#   check_leftovers           what the program left behind, once it has ended
#   end_session               on exit, after the job's own processes are gone
keywords=(男装 连衣裙 女鞋)
delete_word=毛衣
records=200
# Where the main window's status label and result list are.
status_label=(8 592 776 24)
result_list=(8 112 760 472)

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  end_session
}

step=0
shot() { step=$((step + 1)); import -window root "$out/$(printf %02d "$step")-$1.png"; }
fail() { echo "$job: $*" >&2; shot failure || true; exit 1; }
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
# The places are those of the window's client area, the layout's own.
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
# Chinese text reaches the program the way a user's paste does. xclip owns the clipboard only some
# time after it starts, so the paste waits until it does, and then until the program has fetched the
# text (xclip, verbose, counts the requests it answered).
pastes=0
paste() {
  pastes=$((pastes + 1))
  local log="$out/xclip-$pastes.log"
  [ "$pastes" -eq 1 ] || sleep "$paste_gap"
  printf '%s' "$1" | xclip -verbose -selection clipboard >"$log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 1 300); do grep -q 'request number 1' "$log" && break; sleep 0.1; done
  xdotool key ctrl+v
  for _ in $(seq 1 300); do grep -q 'request number 2' "$log" && { sleep 0.2; return 0; }; sleep 0.1; done
  fail "the program did not take the pasted text from the clipboard: $(cat "$log")"
}
sim_requests() { grep -c "$1" "$out/sim.log" || true; }
wait_requests() {
  for _ in $(seq 1 600); do [ "$(sim_requests "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "the simulator saw fewer than $2 requests for $1"
}

start_display() {
  exec 3>"$out/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 1 100); do [ -s "$out/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$out/display")"
}

# The first counter request gets no answer: it belongs to the first start. Every bid word ends in a
# "/", a double quote, a backslash or a tab, which the answer escapes as the platform does; the
# checker expects the characters themselves.
start_simulator() {
  "$sim" --records "$records" "${sim_options[@]}" --fault counter:stall:1 --fault report:escaped-words \
    >"$out/sim.out" 2>"$out/sim.log" &
  pids+=("$!")
  for _ in $(seq 1 100); do grep -q '^https-port' "$out/sim.out" 2>/dev/null && break; sleep 0.1; done
  grep -q '^https-port' "$out/sim.out" || { cat "$out/sim.log" >&2; fail "the simulator did not start"; }
  export QUORVIK_SIM_HTTP="127.0.0.1:$(sed -n 's/^port //p' "$out/sim.out")"
  export QUORVIK_SIM_HTTPS="127.0.0.1:$(sed -n 's/^https-port //p' "$out/sim.out")"
}

# Until the counter answers, the title bar shows nothing (not the program's file name). The counter
# request goes out as the window opens; the simulator never answers it (nor logs it).
first_start() {
  run_demo
  local first=$!
  pids+=("$first")
  local blank=""
  for _ in $(seq 1 300); do
    blank=$(first_window "$first") || true
    [ -n "$blank" ] && break
    sleep 0.1
  done
  [ -n "$blank" ] || fail "the first start showed no window"
  sleep 0.5
  shot blank-caption
  local caption
  caption=$(xdotool getwindowname "$blank")
  [ -z "${caption// /}" ] || fail "the caption before the counter answered was '$caption'"
  end_first_start "$first" "$blank"
}

open_main_window() {
  run_demo
  app=$!
  pids+=("$app")
  main=$(window '^Quorvik') || fail "the main window did not open"
  check_main_window "$main"
  wait_requests "count1" 1
  caption_holds "$main" "今日使用次数" || fail "the caption never showed the use counts"
  shot main-window
}

# Three keywords, no pause between them.
query() {
  click "$main" 150 35
  paste "$(printf '%s\n' "${keywords[@]}" | head -c -1)"
  click "$main" 385 89
  xdotool key Up Up Return
  sleep 0.3
  click "$main" 369 34
  wait_requests "POST /report/getRelatedBidwordList.htm 200" 3
  # The window shows nothing but the rows when a query ends: the list has taken the last answer's
  # rows when it stops changing.
  settled "$main" "${result_list[@]}" || fail "the list never stopped changing after the query"
  shot query
}

# Filter with one delete word, then de-duplicate. Each pass ends by writing the status label
# (筛选完毕, then 提示:共n/去除m), after its last change of the list.
filter_and_deduplicate() {
  click "$main" 880 325
  paste "$delete_word"
  local status
  status=$(look "$main" "${status_label[@]}")
  click "$main" 829 547
  changed "$main" "${status_label[@]}" "$status" || fail "the status label never showed the filter's end"
  shot filtered
  status=$(look "$main" "${status_label[@]}")
  click "$main" 933 548
  changed "$main" "${status_label[@]}" "$status" || fail "the status label never showed the de-duplication's end"
  shot deduplicated
}

# Two clicks on the header of 展现指数 (descending), then the top row selected and deleted after the
# question. The header is the list's top line; its first row lies just below it.
sort_and_delete_top_row() {
  local list question
  for n in 1 2; do
    # Two clicks, not a double-click: the system's double-click time (half a second) lies between.
    [ "$n" -eq 1 ] || sleep 0.6
    list=$(look "$main" "${result_list[@]}")
    click "$main" 200 122
    changed "$main" "${result_list[@]}" "$list" || fail "the list did not change at a click on its header"
  done
  settled "$main" "${result_list[@]}" || fail "the list never settled after the sort"
  shot sorted
  # The list's right-click menu, shown and closed again.
  click "$main" 120 146
  list=$(look "$main" "${result_list[@]}")
  xdotool click 3
  changed "$main" "${result_list[@]}" "$list" || fail "no menu at a right-click on the list"
  settled "$main" "${result_list[@]}" || fail "the menu never settled"
  shot list-menu
  xdotool key Escape
  settled "$main" "${result_list[@]}" || fail "the list never settled after the menu"
  click "$main" 120 146
  xdotool key Delete
  question=$(window '^信息：$') || fail "no question before the deletion"
  shot question-delete
  list=$(look "$main" "${result_list[@]}")
  answer_yes "$question"
  gone '^信息：$' || fail "the question stayed open"
  changed "$main" "${result_list[@]}" "$list" || fail "the list did not change after the deletion"
  shot deleted
}

# Twice through the save dialog, each time answering No to the question.
export_files() {
  local name dialog question
  for name in words.xls words.xlsx; do
    click "$main" 498 32
    dialog=$(window '^另存为$') || fail "no save dialog"
    focus_dialog "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 5 "$(program_path "$out/$name")"
    shot "save-$name"
    xdotool key Return
    question=$(window '^信息：$') || fail "no question after exporting $name"
    shot "question-$name"
    answer_no "$question"
    gone '^信息：$' || fail "the question stayed open"
  done
}

# The program ends with code 0 once its window is closed.
close_program() {
  close_main
  for _ in $(seq 1 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program did not end after its window closed"
  local code=0
  wait "$app" || code=$?
  [ "$code" -eq 0 ] || fail "the program ended with code $code"
}

# A long query followed, stopped and left, in a new start of the program: five keywords with the
# window's own pause (3 s), a screenshot while it runs (停止查询, "正在查询：k/N" and the bar), a stop
# during the pause after the second answer, checked against the simulator's log (no request after the
# click, then or later); then the close asks about the rows no export holds: No keeps the window, Yes
# ends the program with code 0.
follow_stop_and_close() {
  open_main_window
  log_in
  click "$main" 150 35
  paste "$(printf '%s\n' 衬衫 裤子 外套 围巾 帽子 | head -c -1)"
  local reports="POST /report/getRelatedBidwordList.htm 200" before sent
  before=$(sim_requests "$reports")
  click "$main" 369 34
  wait_requests "$reports" $((before + 2))
  settled "$main" "${status_label[@]}" || fail "the status line never settled during the query"
  shot query-in-progress
  sent=$(sim_requests "$reports")
  click "$main" 369 34
  local box
  box=$(window '^信息：$') || fail "no box named the keywords the stop left out"
  shot query-stopped
  answer_yes "$box"
  gone '^信息：$' || fail "the box after the stop stayed open"
  [ "$(sim_requests "$reports")" -eq "$sent" ] || fail "a report request went out after the stop"
  expired_login
  close_main
  window '^信息：$' >/dev/null || fail "closing with rows not exported asked nothing"
  shot close-question
  answer_no "$(window '^信息：$')"
  gone '^信息：$' || fail "the close question stayed open"
  window '^Quorvik' >/dev/null || fail "No to the close question did not keep the window"
  close_main
  box=$(window '^信息：$') || fail "the second close asked nothing"
  answer_yes "$box"
  for _ in $(seq 1 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "the program did not end after Yes to the close question"
  local code=0
  wait "$app" || code=$?
  [ "$code" -eq 0 ] || fail "the program ended with code $code"
  [ "$(sim_requests "$reports")" -eq $((sent + 2)) ] || fail "a report request went out after the query ended"
}

# The simulator lets every session expire after five report answers with bid words (the job's three
# and the two before the stop): after a new login, the first keyword brings rows and the second meets
# the expired session; the query asks the login info once and sends nothing more.
expired_login() {
  log_in
  click "$main" 150 35
  xdotool key ctrl+a
  paste "$(printf '%s\n' 手套 袜子 凉鞋 | head -c -1)"
  local infos
  infos=$(sim_requests "GET /bpenv/getLoginUserInfo.htm")
  click "$main" 369 34
  local box
  box=$(window '^信息：$') || fail "no box named the keywords the expired login left out"
  shot login-expired
  answer_yes "$box"
  gone '^信息：$' || fail "the box after the expired login stayed open"
  [ "$(sim_requests "GET /bpenv/getLoginUserInfo.htm")" -eq $((infos + 1)) ] ||
    fail "the query did not ask the login info once"
}

whole_job() {
  rm -rf "$out" && mkdir -p "$out"
  out=$(cd "$out" && pwd)
  # The report date is yesterday's as the query runs: the checker accepts the one of this day or of
  # the day the job ends, so a job across midnight passes.
  local started
  started=$(date +%s)
  trap cleanup EXIT
  start_display
  prepare_system
  start_simulator
  first_start
  open_main_window
  log_in
  query
  filter_and_deduplicate
  sort_and_delete_top_row
  export_files
  close_program
  "$checker" "$started" "$records" "$delete_word" "$out/words.xls" "$out/words.xlsx" "${keywords[@]}"
  check_leftovers
  echo "$job: screenshots and files in $out"
}
