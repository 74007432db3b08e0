#!/usr/bin/env bash
# The editor beside a script a limit stopped, in the real program on its own
# Xvfb screen with a window manager, on each engine (a typed script control
# and a current filter script on the engine with a compiler, an older filter
# script on the plain engine), with a time limit of 1 s:
# - dragging a value of the object (X of its drawing) moves the object in the
#   preview without running the stopped script again;
# - a close of the main window made while the stop's box is up is acted on
#   once the box is answered: the program ends.
# A text whose length follows its text and whose inline block loops: typing
# into the text measures it without running the stopped block again, on the
# UI thread or in the render.
# Usage: script-stopped-edits.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/settings-test.sh" velmo-script-stopped-edits

start_window_manager || fail "the window manager did not start"
stops() { count "ran longer than 1 s and was stopped"; }
# The box the stop is told in, over the main window.
box_up() { find_other "$window"; }
answer_box() {
  find_other "$window" || fail "no box to answer:$(visible_list)"
  xdotool windowactivate --sync "$other_window" key --clearmodifiers Return
}
one_window() { windows_shown 1; }
# Starts the program on $project with the time limit of 1 s and waits until
# the script was stopped and its box shows.
start_stopped() {
  rm -rf "$work/xdg"
  program_settings 1200 800
  tall_settings_panel
  printf '[Script]\r\nTimeLimit=1\r\n' >> "$data/velmo2.ini"
  mkdir -p "$data/Script"
  printf 'while true do end\n' > "$data/Script/loopjit.anm2"
  printf 'while true do end\n' > "$data/Script/loopplain.anm"
  start_settings_program
  stopped() { [ "$(stops)" -ge 1 ]; }
  until_true stopped || fail "$1: the script was not stopped: $(log | tail -5)"
  until_true box_up || fail "$1: the stop was not told in a box:$(visible_list)"
}

# Cases: the filter's name and its lines in the project.
cases=(
  "スクリプト制御|スクリプト=while true do end"
  "loopjit|"
  "loopplain|"
)
passed=0
for entry in "${cases[@]}"; do
  name=${entry%%|*} rows=${entry#*|}
  project="$work/stopped.vpj2"
  square_project <<PROJECT
X=0.00
PROJECT
  # The filter goes between the figure and its drawing.
  awk -v name="$name" -v rows="$rows" '
    $0=="[0.1]" { print "[0.1]"; print "effect.name=" name; if (rows != "") print rows; print "[0.2]"; next }
    { print }' "$project" > "$project.new" && mv "$project.new" "$project"

  start_stopped "$name"
  shows_after one_window answer_box || fail "$name: the box did not close"
  base=$(stops)
  choose_object "number row \[X\] value"

  # X dragged in six steps: the square moves in the preview, and the
  # stopped script does not run again.
  until_eval 'frame_shot "$work/before.png"'
  drag_x() {
    local x y w h step
    read -r x y w h <<<"$(place "number row \[X\] value")"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) mousedown 1
    for step in 4 8 12 16 20 24; do xdotool mousemove --sync $((x + w / 2 + step)) $((y + h / 2)); done
    xdotool mouseup 1
  }
  moved() { frame_shot "$work/now.png" && differs "$work/before.png" "$work/now.png"; }
  shows_after moved drag_x || fail "$name: dragging X did not move the object in the preview"
  # The last step's frame: the preview holds still.
  still() {
    frame_shot "$work/shot.png"
    [ -f "$work/still.png" ] && ! differs "$work/shot.png" "$work/still.png" && return 0
    mv "$work/shot.png" "$work/still.png"
    return 1
  }
  rm -f "$work/still.png"
  until_true still || fail "$name: the preview did not settle after the drag"
  save
  saved_x=$(tr -d '\r' < "$project" | grep -m1 '^X=' | cut -d= -f2)
  awk -v x="$saved_x" 'BEGIN { exit !(x > 0) }' || fail "$name: the saved X is '$saved_x' after dragging it"
  [ "$(stops)" -eq "$base" ] || fail "$name: the stopped script ran again at the drag: $(log | grep -F "ran longer than" | tail -3)"
  close_through_window_manager "$window" "$name"

  # A close of the main window while the box is up ends the program once
  # the box is answered.
  start_stopped "$name"
  closes() { count "input: close request in"; }
  close_seen() { [ "$(closes)" -ge 1 ]; }
  close_request() { wmctrl -i -c "$window"; }
  shows_after close_seen close_request || fail "$name: the program never received the close"
  program_exited && fail "$name: the program ended under its box"
  shows_after program_exited answer_box || fail "$name: the close made while the box was up was lost: $(log | tail -5)"
  wait_program_end
  passed=$((passed + 1))
done

# The text: its length follows the text, and its block loops.
project="$work/text.vpj2"
text_project 40 'abc<?while true do end?>def' <<'PROJECT'
PROJECT
sed -i 's/^テキスト=.*/&\nオブジェクトの長さを自動調節=1/' "$project"
start_stopped "text"
shows_after one_window answer_box || fail "text: the box did not close"
base=$(stops)
choose_object "text row \[テキスト\] entry"
until_eval 'frame_shot "$work/before.png"'
type_letter() {
  local x y w h
  read -r x y w h <<<"$(place "text row \[テキスト\] entry")"
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
  key End
  xdotool type --delay 50 "x"
}
typed() { frame_shot "$work/now.png" && differs "$work/before.png" "$work/now.png"; }
shows_after typed type_letter || fail "text: typing did not change the preview"
rm -f "$work/still.png"
until_true still || fail "text: the preview did not settle after the key"
[ "$(stops)" -eq "$base" ] || fail "text: the stopped block ran again at the key: $(log | grep -F "ran longer than" | tail -3)"
echo "script stopped edits: 1 passed, 0 failed ($passed engines' cases and the text)"
