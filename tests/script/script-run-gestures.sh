#!/usr/bin/env bash
# Gestures made while a script runs long in its first run, in the real program
# on its own Xvfb screen with a window manager, on each engine (a current
# filter script on the engine with a compiler, an older one on the plain
# engine), with a time limit of 30 s. The script, installed between a figure
# and its drawing, loops until the test opens its gate (a file it waits for):
# - a click on the object in the object list shows its settings, and a drag
#   of its X moves it (as the saved project shows) while the run is still in
#   its loop, far from its limit: no gesture waits for the script's run;
# - once the gate is open the frame is drawn with the script, which is
#   neither told as stopped nor left out: it runs again on the next frame.
# Usage: script-run-gestures.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/settings-test.sh" velmo-script-run-gestures

start_window_manager || fail "the window manager did not start"
# What the log tells of the script's runs and of any end a limit made.
started() { count "] gated run started"; }
ended() { count "] gated run ended"; }
limited() { log | grep -E "ran longer than|used more than|was given up" || true; }
one_window() { windows_shown 1; }

passed=0
for kind in anm2 anm; do
  rm -rf "$work/xdg"
  program_settings 1200 800
  tall_settings_panel
  printf '[Script]\r\nTimeLimit=30\r\n' >> "$data/velmo2.ini"
  mkdir -p "$data/Script"
  gate="$work/gate-$kind"
  rm -f "$gate"
  printf '%s\n' "debug_print('gated run started')" "while not io.open('$gate') do end" \
    "debug_print('gated run ended')" > "$data/Script/gated$kind.$kind"
  project="$work/gated$kind.vpj2"
  square_project <<PROJECT
X=0.00
PROJECT
  # The filter goes between the figure and its drawing.
  awk -v name="gated$kind" '
    $0=="[0.1]" { print "[0.1]"; print "effect.name=" name; print "[0.2]"; next }
    { print }' "$project" > "$project.new" && mv "$project.new" "$project"

  name=$(basename "$project" | sed 's/[.]/\\./g')
  main_window_name="^(Velmo Kirta2|$name.*)\$"
  start_program "$project"
  until_eval '[ "$(started)" -ge 1 ]' || fail "$kind: the script did not start: $(log | tail -5)"
  until_eval 'test -n "$(place "object list rows")"' || fail "$kind: the object list never showed its rows"

  # A click on the object while the run loops: its settings show.
  choose_object "number row \[X\] value"
  [ "$(ended)" -eq 0 ] && [ -z "$(limited)" ] ||
    fail "$kind: the click was handled only once the run ended: $(limited) $(log | grep -F 'gated run' | tail -3)"
  # X dragged in six steps while the run loops: the saved project has it.
  drag_x() {
    local x y w h step
    read -r x y w h <<<"$(place "number row \[X\] value")"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) mousedown 1
    for step in 10 20 30 40 50 60; do xdotool mousemove --sync $((x + w / 2 + step)) $((y + h / 2)); done
    xdotool mouseup 1
  }
  drag_x
  save
  saved_x=$(tr -d '\r' < "$project" | grep -m1 '^X=' | cut -d= -f2)
  awk -v x="$saved_x" 'BEGIN { exit !(x > 0) }' || fail "$kind: the saved X is '$saved_x' after dragging it"
  [ "$(ended)" -eq 0 ] && [ -z "$(limited)" ] ||
    fail "$kind: the drag was handled only once the run ended: $(limited) $(log | grep -F 'gated run' | tail -3)"
  one_window || fail "$kind: something was told while the run looped:$(visible_list)"

  # The gate opens: the frame is drawn with the script, which nothing stopped.
  : > "$gate"
  until_true logged "frame 0 shown at" || fail "$kind: the frame was never drawn once the run could end: $(log | tail -5)"
  [ "$(ended)" -ge 1 ] || fail "$kind: the frame was drawn without the script's run ending"
  runs=$(ended)
  next_frame() { key Right; }
  ran_again() { logged "frame 1 shown at" && [ "$(ended)" -gt "$runs" ]; }
  shows_after ran_again next_frame || fail "$kind: the script did not run on the next frame: $(log | grep -F 'gated run' | tail -3)"
  [ -z "$(limited)" ] || fail "$kind: the script was taken as stopped: $(limited)"
  one_window || fail "$kind: something was told:$(visible_list) $(log | grep -A8 -F 'show error dialog.')"

  close_through_window_manager "$window" "$kind"
  passed=$((passed + 1))
done
echo "script run gestures: 1 passed, 0 failed ($passed engines)"
