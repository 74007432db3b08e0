# Shared by the window tests that run on their own Xvfb screen. Source it with
# a name for the work folder: it makes the folder ($work), and at exit stops
# the program the test started ($app_pid), any other process it started
# (listed in $pids) and the window manager, waits until each has ended (a
# program told to end still writes its settings into the folder), and only
# then removes the folder.
work=$(mktemp -d "/tmp/${1:-velmo-window}-XXXXXX")
# Each process a helper starts costs more than most of what it asks (a start
# on a busy machine takes tens of milliseconds of processor time), and the
# helpers run on every poll: they ask with one command where they can and do
# the rest inside the shell.
# The programs a test starts print their sanitizer reports with frames as
# module and offset: at every exit the leak checker looks at what system
# libraries keep, and naming a frame there would start the symbolizer on the
# program for each start. A failed test names the frames of the reports its
# programs wrote (named_reports). ASAN_OPTIONS=symbolize=1 names them at once.
export ASAN_OPTIONS="symbolize=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Waits SECONDS (a tenth by default) inside the shell, on a pipe nothing
# writes to: the waits between polls are the commonest command of a window
# test, and a forked sleep for each cost more than many a poll.
mkfifo "$work/.nap"
exec {nap_fd}<>"$work/.nap"
nap() { read -r -t "${1:-0.1}" -u "$nap_fd" _ || true; }
app_pid=""
wm_pid=""
pids=()
query_pid=""
# The process PID has ended (gone, or ended and not yet reaped).
process_ended() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  stat=${stat##*) }
  [ "${stat%% *}" = Z ]
}
# Ends a process the test started: asked to end, it is given a minute to do
# so (a busy machine), then killed. Returns once it has ended and is reaped.
end_process() {
  local pid=$1 i
  kill "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 600; i++)); do
    process_ended "$pid" && break
    nap
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Every sanitizer report in the files of the work folder, each frame
# followed by its function and line.
named_reports() {
  local file line symbolizer
  symbolizer=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)}
  for file in "$work"/*; do
    [ -f "$file" ] && grep -qE 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$file" 2>/dev/null || continue
    echo "window-test: the sanitizer's report in ${file##*/}, its frames named:" >&2
    while IFS= read -r line; do
      if [ -n "$symbolizer" ] && [[ $line =~ \(([^()+\ ]+)\+(0x[0-9a-fA-F]+)\) ]]; then
        line="$line  $("$symbolizer" --obj="${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 2>/dev/null | paste -sd ' ')"
      fi
      printf '%s\n' "$line" >&2
    done < <(grep -E -A60 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$file")
  done
}
cleanup() {
  local status=$? pid
  [ -n "$app_pid" ] && end_process "$app_pid"
  for pid in "${pids[@]}"; do end_process "$pid"; done
  [ -n "$wm_pid" ] && end_process "$wm_pid"
  [ -n "$query_pid" ] && end_process "$query_pid"
  [ "$status" -eq 0 ] || named_reports
  # VELMO_TEST_KEEP=1 keeps the folder (pictures, log) for a look.
  if [ -n "${VELMO_TEST_KEEP:-}" ]; then
    echo "work folder kept: $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# What the tests ask the X server (the visible windows of a process with
# their places, kinds and names; window properties; pictures of windows and
# of the screen, compared) goes to one process of their own, the screen query
# tool ($VELMO_SCREEN_QUERY, tests/support/screen-query.cc), started once and
# asked over a pair of pipes: a poll costs no process start. Input (keys,
# clicks, moves) stays with xdotool.
# ask REQUEST... sets the array $query_answer to the lines of the tool's answer;
# false when the tool could not answer the request (a window gone, a
# picture that cannot be read), the reason in $query_error.
query_answer=()
query_error=""
start_screen_query() {
  [ -x "${VELMO_SCREEN_QUERY:-}" ] || fail "VELMO_SCREEN_QUERY names no screen query tool (the tests' build sets it): '${VELMO_SCREEN_QUERY:-}'"
  mkfifo "$work/.query-in" "$work/.query-out"
  "$VELMO_SCREEN_QUERY" <"$work/.query-in" >"$work/.query-out" 2>"$work/query.err" &
  query_pid=$!
  exec {query_in}<>"$work/.query-in" {query_out}<>"$work/.query-out"
}
ask() {
  local line partial="" end=$((SECONDS + 120))
  [ -n "$query_pid" ] || start_screen_query
  query_answer=() query_error=""
  printf '%s\n' "$*" >&"$query_in"
  while :; do
    if IFS= read -r -t 5 -u "$query_out" line; then
      line=$partial$line partial=""
      case $line in
        .) [ -z "$query_error" ]; return ;;
        "error "*) query_error=${line#error } ;;
        *) query_answer+=("$line") ;;
      esac
    else
      # A line cut by the wait's end is kept for the rest of it.
      partial+=$line
      process_ended "$query_pid" && fail "the screen query tool ended: $(cat "$work/query.err")"
      [ "$SECONDS" -lt "$end" ] || fail "the screen query tool did not answer: $*"
    fi
  done
}
# Started at once: a request made first inside $(...) would start it in a
# subshell that ends with the substitution.
start_screen_query
# ask_line REQUEST... prints the first line of the answer (nothing when none).
ask_line() { ask "$@" || return 1; [ ${#query_answer[@]} -eq 0 ] || printf '%s\n' "${query_answer[0]}"; }

# The program's settings in the work folder ($data): the main window at 40,30
# with the size (WIDTH HEIGHT), every log line written to its file, and the
# built-in texts the tests look for (the shipped language files reach the
# data folder on every start, and the desktop's language would choose one).
program_settings() {
  export XDG_DATA_HOME="$work/xdg"
  data="$XDG_DATA_HOME/velmo2"
  mkdir -p "$data"
  printf '[Window]\r\nx=40\r\ny=30\r\nw=%s\r\nh=%s\r\nzoom=0\r\n[Logger]\r\nFileLogLevel=1\r\n[Translate]\r\nLanguage=\r\n' "$1" "$2" > "$data/velmo2.ini"
}

# Polls a condition (a command) until it holds; gives up after 600 polls (about
# 60 s), or after 200 s of a slow condition (a screenshot on a busy machine), so
# that the test says which step failed before ctest's timeout cuts it off.
until_true() {
  local i end=$((SECONDS + 200))
  for ((i = 0; i < 600; i++)); do
    if "$@"; then return 0; fi
    [ "$SECONDS" -lt "$end" ] || return 1
    nap
  done
  return 1
}

# The program logs the arrival of every key and button event ("] input: "
# lines) at its most verbose level, in the files $input_log names (by
# default the data folder's Log; program_settings turns that level on). A
# test makes each gesture once, when a person could (the window or popup it
# goes to shown), and fails when its effect does not show; the log then
# tells whether the program received the gesture and did nothing with it,
# or never received it.
input_log() {
  # shellcheck disable=SC2086  # the name may be a pattern of files
  if [ -n "${input_log:-}" ]; then cat $input_log 2>/dev/null || true; else cat "${data:-/nonexistent}"/Log/* 2>/dev/null || true; fi
}
inputs_received() {
  local n=0 c files
  # shellcheck disable=SC2206  # the name may be a pattern of files
  if [ -n "${input_log:-}" ]; then files=($input_log); else files=("${data:-/nonexistent}"/Log/*); fi
  for c in $(grep -hc '\] input: ' "${files[@]}" 2>/dev/null); do n=$((n + c)); done
  echo "$n"
}
# Says on the error output what became of a step (named WHAT) made after
# the log held MARK input lines that showed no effect: received and not
# acted on, or never received.
# Usage: step_unseen MARK WHAT
step_unseen() {
  if [ "$(inputs_received)" -gt "$1" ]; then
    echo "window-test: $2: the program received it and did not act on it: $(input_log | grep '\] input: ' | tail -4)" >&2
  elif [ -n "$(input_log | head -1)" ]; then
    echo "window-test: $2: the program never received it" >&2
  else
    echo "window-test: $2: no effect, and no input log tells whether the program received it" >&2
  fi
}

# Makes a step (a gesture) once and waits for its effect (CHECK), up to
# 200 s (a slow program on a busy machine): false when the effect does not
# show, after step_unseen said what became of the step. An effect that
# shows before the step is made fails the test naming the step: the step
# would prove nothing (a test waits first for what a person sees before
# the gesture). Check and step are commands (a function's name, say);
# words after the step are its arguments.
# Usage: shows_after CHECK STEP [ARG...] || fail "..."
shows_after() {
  local check=$1 step=$2 mark end
  shift 2
  if "$check"; then fail "$check holds before the step that is to bring it about: $step $*"; fi
  mark=$(inputs_received)
  "$step" "$@"
  end=$((SECONDS + 200))
  while [ "$SECONDS" -lt "$end" ]; do
    "$check" && return 0
    nap
  done
  "$check" && return 0
  step_unseen "$mark" "$step $*"
  return 1
}
# The same, failing the test naming the step (WHAT) with what the DETAIL
# command prints if one is given.
# Usage: step_shows "WHAT" CHECK STEP [DETAIL]
step_shows() {
  local what=$1 check=$2 step=$3 detail=${4:-}
  shows_after "$check" "$step" || fail "$what: not seen${detail:+: $("$detail")}"
}

# Like until_true, for a condition written as one string: it is evaluated
# afresh on every poll, so "$(...)" inside it sees the newest log and files.
# (until_true test "$(count x)" -gt 1 would compare one stale count.)
until_eval() { until_true eval "$1"; }

wm_running() { ask has root _NET_SUPPORTING_WM_CHECK && [ "${query_answer[0]}" = 1 ]; }

# Starts the window manager and waits until it manages the screen. One that
# exits before it does (a busy machine, a screen still coming up) is started
# again, up to three times; one that is merely slow is waited for.
start_window_manager() {
  local attempt i
  for attempt in 1 2 3; do
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for ((i = 0; i < 600; i++)); do
      if wm_running; then return 0; fi
      kill -0 "$wm_pid" 2>/dev/null || break
      nap
    done
    kill -0 "$wm_pid" 2>/dev/null && return 1
  done
  return 1
}

# Sets $window to a visible window whose name matches the pattern (by
# default the main window's bare caption); false while there is none.
find_window() {
  window=""
  ask windows - "${1:-^Velmo Kirta2\$}" || return 1
  [ ${#query_answer[@]} -gt 0 ] || return 1
  window=${query_answer[0]%% *}
}

# GLIBC_TUNABLES with the program's heap setting, for a program started
# with it in its environment: the program otherwise starts itself once more
# to set it (tests/app/window-exit.sh sees that it does), which costs each
# start a second load of the program and of its sanitizer. Started with it,
# the program runs at once as it would after that restart.
# Usage: GLIBC_TUNABLES=$(heap_setting) "$program" ...
heap_setting() {
  case "${GLIBC_TUNABLES:-}" in
    *glibc.malloc.hugetlb*) echo "$GLIBC_TUNABLES" ;;
    "") echo glibc.malloc.hugetlb=1 ;;
    *) echo "$GLIBC_TUNABLES:glibc.malloc.hugetlb=1" ;;
  esac
}

# Starts the program ($program) with the arguments, its output in
# $work/out.txt, and waits for the main window (named as $main_window_name
# matches, by default the bare caption) into $window.
start_program() {
  GLIBC_TUNABLES=$(heap_setting) "$program" "$@" >"$work/out.txt" 2>&1 &
  app_pid=$!
  until_true find_window "${main_window_name:-^Velmo Kirta2\$}" \
    || fail "the main window did not appear: $(cat "$work/out.txt")"
}

# The program has exited (ended, not yet reaped).
program_exited() { process_ended "$app_pid"; }

# Waits for the program to end; fails unless it ended with 0.
wait_program_end() {
  local code=0
  until_true program_exited || fail "the program did not end: $(tail -5 "$work/out.txt")"
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq 0 ] || fail "the program ended with $code: $(cat "$work/out.txt")"
}

# Closes WINDOW through the window manager, as its title bar's close button
# does, and waits for the program to end with 0; WHO heads the failure.
close_through_window_manager() {  # WINDOW [WHO]
  _wm_close() { wmctrl -i -c "$1"; }
  shows_after program_exited _wm_close "$1" || fail "${2:+$2: }the close did not end the program"
  wait_program_end
}

# Pictures: a picture the tool keeps has a name (a word without "/"); a
# name with a "/" is a PNG file.
# Writes the screen's rectangle W H X Y to a picture file.
screen_shot() { ask grab screen root "$3" "$4" "$1" "$2" && ask save screen "$5"; }

# The main window's picture, kept as "shot" and written to the file.
shot() { ask grab shot window "$window" && ask save shot "$1"; }
# The number of pixels that differ by more than a small tolerance (4 %)
# between two pictures, or by more than PERCENT; nothing when a picture
# cannot be read (no count, so no check of it holds). Pictures of
# different sizes differ in every pixel.
# Usage: differing A B [PERCENT]
differing() { ask_line differing "$1" "$2" "${3:-4}" || true; }
# The main window has drawn its panels: more than a few colours.
painted() { shot "$work/now.png" && ask colours shot && [ "${query_answer[0]}" -gt 16 ]; }
# The main window's picture holds still for two shots in a row, a second
# apart at least (on a busy machine a window half painted can hold still for
# a moment); wait_settled waits for that and writes the still picture to the
# file.
settle_from=""
settled() {
  local now wait_us pause
  if [ -n "$settle_from" ]; then
    now=${EPOCHREALTIME/./}
    wait_us=$((settle_from + 1000000 - now))
    if [ "$wait_us" -ge 1000000 ]; then nap 1; elif [ "$wait_us" -gt 0 ]; then printf -v pause '0.%06d' "$wait_us"; nap "$pause"; fi
  fi
  now=${EPOCHREALTIME/./}
  ask grab settle-new window "$window" || return 1
  [ -n "$settle_from" ] && ask differing settle-new settle-old 4 && [ "${query_answer[0]}" -eq 0 ] && return 0
  ask move settle-old settle-new
  settle_from=$now
  return 1
}
wait_settled() { settle_from=""; until_true settled || fail "the window did not settle"; ask save settle-old "$1"; }

# Writes the picture FILE scaled to W x H (ImageMagick's resize, after the
# OPTIONS given, with no transparency kept) to OUT, unless the last call for
# OUT made it from the same file, size and options.
# Usage: scaled_picture FILE W H OUT [OPTION...]
declare -A scaled_made=()
scaled_picture() {
  local file=$1 width=$2 height=$3 out=$4
  shift 4
  local key="$file ${width}x$height $*"
  [ "${scaled_made[$out]:-}" = "$key" ] && [ -f "$out" ] && return 0
  convert "$file" "$@" -alpha off -resize "${width}x${height}!" "$out" || return 1
  scaled_made[$out]=$key
}
# The picture (a name the tool keeps, or a file) matches the golden picture
# scaled to its size: their root mean squared difference stays below 6 %.
# Usage: like_golden PICTURE GOLDEN.png
like_golden() {
  local width height
  ask size "$1" || return 1
  read -r width height <<<"${query_answer[0]}"
  scaled_picture "$2" "$width" "$height" "$work/golden.png" -background black -flatten || return 1
  ask rmse "$1" "$work/golden.png" && [ "${query_answer[0]}" -lt 60000 ]
}

# Bottom to top, the windows the window manager stacks.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
# The window's place in that order from the bottom; -1 when it is not stacked.
stack_position() {
  local i=0 w
  for w in $(stacking); do [ $((w)) -eq $(($1)) ] && { echo "$i"; return; }; i=$((i + 1)); done
  echo -1
}
# The window (the first) is stacked above each of the others.
# Usage: stacked_above WINDOW OTHER...
stacked_above() {
  local top other
  top=$(stack_position "$1")
  shift
  for other in "$@"; do [ "$top" -gt "$(stack_position "$other")" ] || return 1; done
}

# The program's visible windows, as the screen query tool lists them in the
# array $shown_list, one a line: "ID X Y W H TYPES NAME" (TYPES its window types,
# "-" for none). list_windows is false only when the tool cannot answer.
shown_list=()
list_windows() {
  shown_list=()
  [ -n "$app_pid" ] || return 0
  ask windows "$app_pid" || return 1
  shown_list=("${query_answer[@]}")
}
# The program's visible windows: the main one, and each open popup or box.
shown_windows() { local l; list_windows || true; for l in "${shown_list[@]}"; do echo "${l%% *}"; done; }
shown_count() { list_windows || true; echo "${#shown_list[@]}"; }
windows_shown() { list_windows && [ "${#shown_list[@]}" -eq "$1" ]; }
# The program's visible windows by name and size, for a failure's message.
visible_list() {
  local l id x y w h types name
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h types name <<<"$l"
    printf ' [%s "%s" %sx%s]' "$id" "$name" "$w" "$h"
  done
}
# Heights of the program's shown windows besides the main one, one a line, in
# the order the X server lists them.
popup_heights() {
  local l id x y w h _
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h _ <<<"$l"
    [ "$id" = "$window" ] || echo "$h"
  done
}
# The height of the first open popup (into $popup_h, or printed), and whether it is taller than N.
popup_h=""
first_popup_height() {
  local l id x y w h _
  popup_h=""
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h _ <<<"$l"
    [ "$id" = "$window" ] || { popup_h=$h; return 0; }
  done
  return 1
}
popup_height() { first_popup_height && echo "$popup_h"; true; }
popup_taller() { first_popup_height && [ "$popup_h" -gt "$1" ]; }
# Opens the File popup by one click on its label once the popups before are
# gone.
open_file_popup() {
  until_true windows_shown 1 || fail "a popup stayed open:$(visible_list)"
  _file_popup_open() { windows_shown 2; }
  _click_file_label() { xdotool mousemove --window "$window" 20 10 click 1; }
  shows_after _file_popup_open _click_file_label || fail "the File popup did not open:$(visible_list)"
}
# Opens the File popup and waits for it to fill; file_height is then its
# height as measured then (a measure taken again on a busy machine may find
# the window list in the middle of a change).
open_filled_file_popup() {
  open_file_popup
  until_true popup_taller 100 || return 1
  file_height=$popup_h
}
# Sets $popup to a shown window of the program besides the main one that is
# taller than a tooltip (one line of text): a popup or a box.
find_popup() {
  local l id x y w h _
  popup=""
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h _ <<<"$l"
    [ "$id" = "$window" ] && continue
    [ "$h" -gt 40 ] && { popup=$id; return 0; }
  done
  return 1
}

# The popup menus of the program that are open, newest last (windows of a
# menu's type; tips and boxes are not): their ids in the array $open_menus, or
# printed one a line by menu_windows.
open_menus=()
list_menus() {
  local l id x y w h types _
  open_menus=()
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h types _ <<<"$l"
    [[ $types == *_MENU* ]] && open_menus+=("$id")
  done
  true
}
menu_windows() { local m; list_menus; for m in "${open_menus[@]}"; do echo "$m"; done; }

# How many popup menus of the program are open (windows of a menu's type;
# tips and boxes are not), into $menu_count and printed by menus_shown.
menu_count=0
count_menus() {
  local l id x y w h types _
  menu_count=0
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h types _ <<<"$l"
    [[ $types == *@(_MENU|_COMBO)* ]] && menu_count=$((menu_count + 1))
  done
  true
}
menus_shown() { count_menus; echo "$menu_count"; }
# Waits until no popup menu of the program is open, as a person waits for
# the menus of a step before to go before the next one; fails when one stays
# (a step before left it open).
no_menus() { count_menus; [ "$menu_count" -eq 0 ]; }
wait_menus_closed() { until_true no_menus || fail "a menu stayed open:$(visible_list)"; }

# Closes the open menus as a person does, one Escape for each menu open, each
# sent once the one before has closed its menu; fails when one does not.
escape_menus() {
  local open
  _fewer_menus() { count_menus; [ "$menu_count" -lt "$open" ]; }
  while ! no_menus; do
    open=$menu_count
    xdotool key Escape
    until_true _fewer_menus || fail "Escape closed no menu:$(visible_list)"
  done
}

# Moves from the open popup to its neighbour on the menu bar, COUNT times,
# one key at a time, each once the popup it steps from shows.
# Usage: popup_step Left|Right [COUNT]
popup_step() {
  local key=$1 count=${2:-1} i from
  _popup_step_key=$key
  _popup_moved() { find_popup && [ "$popup" != "$from" ]; }
  _popup_key() { xdotool key "$_popup_step_key"; }
  for ((i = 0; i < count; i++)); do
    until_true find_popup || fail "no popup is open to step $key from"
    from=$popup
    step_shows "the popup to the $key of the one open" _popup_moved _popup_key
  done
}

# Ends the program with the last entry of its File popup and waits for its
# end. The popup is opened by a click on its label at (20, 10) of the main
# window; End then selects its last entry however often it comes, and Return
# runs it. Each gesture is made once.
quit_from_file_popup() {
  _windows_gone() { windows_shown 0; }
  # A menu's window: a tip or a box of another height is not the popup.
  _file_popup_shown() { count_menus; [ "$menu_count" -gt 0 ]; }
  _click_file_label() { xdotool mousemove --window "$window" 20 10 click 1; }
  _end_return() { xdotool key End Return; }
  shows_after _file_popup_shown _click_file_label || fail "the File popup did not open:$(visible_list)"
  step_shows "the File popup's last entry ending the program" _windows_gone _end_return
  wait_program_end
}

# Sets $found_window to the first shown window of the program (or of the process
# PID) whose name matches the pattern (an extended regular expression, case
# ignored), other than the window EXCEPT; false while there is none.
# Usage: find_named PATTERN [EXCEPT [PID]]
found_window=""
find_named() {
  found_window=""
  ask windows "${3:-$app_pid}" "$1" && first_listed_except found_window "${2:-}"
}
# Sets the variable named VAR to the first window of the tool's last listing
# other than EXCEPT; false when there is none.
# Usage: first_listed_except VAR EXCEPT
first_listed_except() {
  local l
  for l in "${query_answer[@]}"; do
    [ "${l%% *}" = "$2" ] && continue
    printf -v "$1" '%s' "${l%% *}"
    return 0
  done
  return 1
}
# The window ID is shown and its name matches the pattern (a window of any
# process).
# Usage: shown_named PATTERN ID
shown_named() {
  local l
  ask windows - "$1" || return 1
  for l in "${query_answer[@]}"; do [ "${l%% *}" = "$2" ] && return 0; done
  return 1
}
# Sets $other_window to the first shown window of the program (or of the
# process PID) other than EXCEPT; false while there is none.
# Usage: find_other EXCEPT [PID]
other_window=""
find_other() {
  other_window=""
  ask windows "${2:-$app_pid}" && first_listed_except other_window "$1"
}
# The window ID is one of the shown windows of the program (or of the
# process PID).
# Usage: window_shown ID [PID]
window_shown() {
  local l
  ask windows "${2:-$app_pid}" || return 1
  for l in "${query_answer[@]}"; do [ "${l%% *}" = "$1" ] && return 0; done
  return 1
}
# Sets X Y WIDTH HEIGHT to the window's place and size as
# `xdotool getwindowgeometry --shell` gives them (a framed window's X Y the
# frame's offset away from its corner), and ABS_X ABS_Y to its corner on the
# screen; false when the window is gone.
window_geometry() {
  ask geometry "$1" || return 1
  read -r ABS_X ABS_Y WIDTH HEIGHT X Y <<<"${query_answer[0]}"
}

# The program's visible windows but the main one ($main), newest last.
others() { local l; list_windows || true; for l in "${shown_list[@]}"; do [ "${l%% *}" = "$main" ] || echo "${l%% *}"; done; }
count_others() {
  local l n=0
  list_windows || return 1
  for l in "${shown_list[@]}"; do [ "${l%% *}" = "$main" ] || n=$((n + 1)); done
  [ "$n" -eq "$1" ]
}

# Takes the File menu's way to an export: the popup opened by a click on its
# label, "ファイル出力" (third from the bottom) and its writer at N (0 first,
# by default), chosen by keys, each made once when the popup it goes to
# shows. A step that shows nothing fails the test.
# Usage: export_way [N]
export_way() {
  wait_menus_closed
  local mark
  mark=$(inputs_received)
  xdotool windowactivate --sync "$main" mousemove --window "$main" 20 10 click 1
  until_true count_others 1 || { step_unseen "$mark" "the click on File"; fail "the File popup did not open:$(visible_list)"; }
  mark=$(inputs_received)
  xdotool key Up Up Up Right
  until_true count_others 2 || { step_unseen "$mark" "Up Up Up Right"; fail "the export popup did not open:$(visible_list)"; }
  local i
  for ((i = 0; i < ${1:-0}; i++)); do xdotool key Down; done
  xdotool key Return
}

# Types the name into the name field at the top of a save chooser (the
# window) over what it holds, and presses Return.
# Usage: type_in_chooser WINDOW NAME
type_in_chooser() {
  xdotool windowactivate --sync "$1"
  window_geometry "$1" || fail "the chooser $1 is gone: $query_error"
  xdotool mousemove --window "$1" --sync $((WIDTH / 2)) 24 click 1
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 "$2"
  xdotool windowactivate --sync "$1" key --clearmodifiers Return
}

# The head of a project file with one scene, Root, 640 x 360 at 30 fps and
# 48 kHz, its cursor at frame 0; the objects follow it.
small_scene_head() {
  printf '[project]\nfile=\ndisplay.scene=0\n[scene.0]\nscene=0\nname=Root\nvideo.width=640\nvideo.height=360\n'
  printf 'video.rate=30\nvideo.scale=1\naudio.rate=48000\ncursor.frame=0\n'
}

# Drags files from another program: starts the drag probe ($probe) as a
# source of the files (its pid in $source_pid, stopped at exit), presses the
# mouse on its window and moves it in small steps until its drag begins, as a
# person sees the drag follow the pointer, then once to X Y. The test then
# waits for the target to show that it takes the drag (without moving the
# pointer again) and releases the button.
# Usage: drag_files_to X Y FILE...   (then release_drag)
drag_files_to() {
  local tx=$1 ty=$2 sx sy
  shift 2
  "$probe" files "$@" >"$work/source.txt" 2>&1 &
  source_pid=$!
  pids+=("$source_pid")
  source_ready() { grep -q ready "$work/source.txt"; }
  until_true source_ready || fail "the drag source did not start"
  source_window=""
  find_source() { source_window=$(xdotool search --onlyvisible --name '^drag-source$' 2>/dev/null | head -1); [ -n "$source_window" ]; }
  until_true find_source || fail "no drag source window"
  xdotool windowraise "$source_window"
  read -r sx sy <<<"$(xdotool getwindowgeometry "$source_window" | awk '/Position/ { split($2, p, ","); print p[1] + 50, p[2] + 30 }')"
  xdotool mousemove "$sx" "$sy" mousedown 1
  xdotool mousemove $((sx + 10)) $((sy + 5)) mousemove $((sx + 20)) $((sy + 10))
  drag_begun() { grep -q '^begun$' "$work/source.txt"; }
  until_true drag_begun || { xdotool mouseup 1; fail "the drag source began no drag: $(cat "$work/source.txt")"; }
  xdotool mousemove "$tx" "$ty"
}

# Releases the button of a drag from drag_files_to once the source has heard
# that the target takes it: released earlier, on a busy machine, the drag
# ends with nothing dropped even though the target showed its tip.
release_drag() {
  source_accepts() { [ "$(grep -E '^(accepted|refused)$' "$work/source.txt" | tail -1)" = accepted ]; }
  until_true source_accepts || { xdotool mouseup 1; fail "the drag source never heard the target accept: $(cat "$work/source.txt")"; }
  xdotool mouseup 1
}

# The playback bar's newest "playback buttons at X,Y WxH, D apart" line, kept
# in $buttons (the test's `log` reads the program's log); click_button K clicks
# the centre of the K-th button there (0 play, 1 previous, 2 next, 5 range start).
buttons=""
buttons_placed() { buttons=$(log | grep -o "playback buttons at [0-9]*,[0-9]* [0-9]*x[0-9]*, [0-9]* apart" | tail -1); [ -n "$buttons" ]; }
click_button() {
  buttons_placed || fail "the playback bar never showed its buttons"
  local place bsize apart bx by bw bh
  read -r _ _ _ place bsize apart _ <<<"$buttons"
  bx=${place%%,*}; by=${place#*,}; bw=${bsize%x*}; bh=${bsize#*x}; bh=${bh%,}
  xdotool mousemove $((bx + $1 * apart + bw / 2)) $((by + bh / 2)) click 1
}
