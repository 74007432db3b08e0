#!/usr/bin/env bash
# A close request the window manager sends to a question box that is being
# answered (its close key pressed at once after the answer, while the box is
# still the active window) reaches the main window's close handling: with
# unsaved work the question comes again. The program is held still while
# the answer and the close request are made, so both wait for it together.
# Then the question's OK ends the program.
# Usage: answered-box-close.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-answered-box-close
source "$(dirname "${BASH_SOURCE[0]}")/../../support/timeline-test.sh"

program_settings 1100 760
project="$work/close.vpj2"
one_figure_project
start_on_timeline
xdotool windowactivate --sync "$window"

box=""
find_box() {
  find_named '^Velmo Kirta2$' "$window"
  box=$found_window
  [ -n "$box" ]
}
key() { xdotool windowactivate --sync "$window" key --clearmodifiers "$1"; }
deleted() { log | grep -F "delete object num=1" >/dev/null; }
shows_after deleted key Delete || fail "Delete did not delete the object: $(log | tail -5)"
# The question on close, asked for as the window manager does.
close_window() { wmctrl -i -c "$window" || true; }
shows_after find_box close_window || fail "closing the window with unsaved work asked nothing"

# The ways of answering the box: Escape, and a click on its Cancel button
# (the right one of the two at its bottom).
answer_escape() { xdotool key Escape; }
answer_click() {
  local WIDTH HEIGHT X Y
  window_geometry "$box" || return 0
  xdotool mousemove --window "$box" $((WIDTH - 40)) $((HEIGHT - 22)) click 1
}
# The main window's state "above", which the window manager sets, is as
# wanted (1 set, 0 not); false also when the state cannot be read.
above_is() {
  ask atoms "$window" _NET_WM_STATE || return 1
  if [[ ${query_answer[0]} == *_NET_WM_STATE_ABOVE* ]]; then [ "$1" = 1 ]; else [ "$1" = 0 ]; fi
}
for answer in answer_escape answer_click; do
  until_true find_box || fail "$answer: no question"
  asked=$box
  if above_is 1; then state=0; else state=1; fi
  xdotool windowactivate --sync "$box"
  # Held still, the program gets the answer and then the close request the
  # window manager sends to the box. A state the window manager sets on the
  # box after it says that it has sent the request before it.
  kill -STOP "$app_pid"
  "$answer"
  wmctrl -i -c "$box"
  wmctrl -i -r "$window" -b toggle,above
  until_true above_is "$state" || { kill -CONT "$app_pid"; fail "$answer: the window manager did not take the requests"; }
  kill -CONT "$app_pid"
  asked_again() { find_box && [ "$box" != "$asked" ]; }
  until_true asked_again || fail "$answer: the close request made as the box was answered was lost:$(visible_list) $(log | grep '\] input: ' | tail -4)"
  echo "ok: $answer, then a close request to the box"
done

# The last question's OK drops the work and ends the program.
xdotool windowactivate --sync "$box" key --clearmodifiers Return
wait_program_end
echo "answered box close: 1 passed, 0 failed"
