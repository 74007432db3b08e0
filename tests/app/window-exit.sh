#!/usr/bin/env bash
# Ends the real program the way a window manager does, on its own Xvfb screen
# with a window manager: with a project open and resuming on, the close ends
# the program with code 0, no box, no ERROR logged from then on,
# nothing from GTK on standard error, and the resume file holding the project;
# the stored placement brings the window back where it was; the program runs
# under its own name with huge pages for its heap; a close that
# arrives while a context menu is open ends the program once the menu closes.
# Usage: window-exit.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-window-exit

program_settings 640 480
printf '[Edit]\r\nEditResume=1\r\n' >> "$data/velmo2.ini"
project="$work/project.vpj2"
printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=ClosingScene\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n' "$project" > "$project"

start_window_manager || fail "the window manager did not start"

window=""
start() {
  (cd "$work" && exec "$program" "$@") >"$work/out.txt" 2>&1 &
  app_pid=$!
  until_true find_window "^Velmo Kirta2" || fail "the main window did not appear"
}
project_loaded() { cat "$data"/Log/* 2>/dev/null | grep -F "load project file : " >/dev/null; }
# Waits for the program to end (the polls' limit only keeps one that hangs
# from holding the test); it must end with code 0.
ended_after_close() {
  local code=0
  until_true program_exited ||
    fail "still running after the close; its windows:$(visible_list)"
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq 0 ] || fail "the program ended with $code: $(cat "$work/out.txt")"
}
gtk_quiet() {
  local said
  said=$(grep -E 'Gtk-|Gdk-|GLib-|pixman|[Ii]nvalid rectangle' "$work/out.txt" || true)
  [ -z "$said" ] || fail "GTK complained on standard error: $said"
}
client_origin() { window_geometry "$window" && echo "$ABS_X $ABS_Y"; }
ini_value() { tr -d '\r' < "$data/velmo2.ini" | awk -v key="$1" '/^\[/{s=$0} s=="[Window]" && index($0, key "=")==1 {print substr($0, length(key) + 2)}'; }

# With a project open: the close as a window manager sends it.
start -x /y project.vpj2
first=$(client_origin)
# The program started itself once more for its heap's huge pages: the same
# process, under its own name, with the setting in its environment.
[ "$(cat "/proc/$app_pid/comm")" = velmo2 ] || fail "the running program is named $(cat "/proc/$app_pid/comm")"
tr '\0' '\n' < "/proc/$app_pid/environ" | grep -x 'GLIBC_TUNABLES=glibc.malloc.hugetlb=1' >/dev/null ||
  fail "the program runs without huge pages for its heap"
until_true project_loaded || fail "the project was not loaded"
wmctrl -i -c "$window"
ended_after_close
errors=$(cat "$data"/Log/* | awk 'loaded && /\[ERROR\]/; /load project file : /{loaded=1}')
[ -z "$errors" ] || fail "errors logged by the exit: $errors"
gtk_quiet
[ -f "$data/resume.vpj2" ] || fail "no resume file"
grep -q 'name=ClosingScene' "$data/resume.vpj2" || fail "the resume file lacks the project: $(cat "$data/resume.vpj2")"

# The stored placement is where the window was made: the next start shows it at the same place.
[ "$(ini_value x)" = 40 ] && [ "$(ini_value y)" = 30 ] || fail "the placement moved: $(ini_value x),$(ini_value y)"
start
second=$(client_origin)
[ "$first" = "$second" ] || fail "the window opened at $second, before at $first"

# A close while a context menu is open ends the program once the menu closes.
right_click() { xdotool mousemove --window "$window" 320 400 click 3; }
menu_open() { [ "$(menus_shown)" -gt 0 ]; }
shows_after menu_open right_click || fail "no context menu opened"
wmctrl -i -c "$window"
# Escape closes the menu; the program ends then.
menu_closed() { ! menu_open; }
shows_after menu_closed xdotool key Escape || fail "Escape did not close the context menu"
ended_after_close
gtk_quiet
echo "window exit: 1 passed, 0 failed"
