#!/usr/bin/env bash
# Work that differs from the saved file is never dropped without a question,
# in the real program on its own Xvfb screen with a window manager:
# 1. the focus object deleted with Delete, Ctrl+S, then Ctrl+Z brings it
#    back: closing the window asks, and Cancel keeps the program running;
# 2. saved again, a new scene made from the scene list's menu (its OK in the
#    scene dialog): closing asks, and OK then ends the program.
# Usage: close-question.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-close-question
source "$(dirname "${BASH_SOURCE[0]}")/../support/timeline-test.sh"

program_settings 1100 760
project="$work/close.vpj2"
one_figure_project

start_on_timeline
xdotool windowactivate --sync "$window"
base=$(shown_count)

logged_times() { log | grep -cF "$1" || true; }
key() { xdotool windowactivate --sync "$window" key --clearmodifiers "$1"; }
# The program's own box, over the main window: its caption is the program's.
box=""
find_box() {
  find_named '^Velmo Kirta2$' "$window"
  box=$found_window
  [ -n "$box" ]
}
# Closes the main window as the window manager does and waits for the
# question, the close made once; a program that ended has not asked.
close_asks() {
  asked_or_ended() { find_box || program_exited; }
  close_window() { wmctrl -i -c "$window" || true; }
  shows_after asked_or_ended close_window || fail "$1: neither a question nor an end after the close"
  program_exited && fail "$1: the program ended without asking; the log ends: $(log | tail -5)"
  return 0
}
# Answers the box with the key, pressed once.
answer() {
  box_gone() { ! find_box; }
  answer_key() { find_box || return 0; xdotool windowactivate --sync "$box" key --clearmodifiers "$1" 2>/dev/null || true; }
  shows_after box_gone answer_key "$1" || fail "the box did not close with $1"
}

# 1. Delete, Ctrl+S, Ctrl+Z: the object is back, and the file lacks it.
deleted() { [ "$(logged_times "delete object num=1")" -ge 1 ]; }
shows_after deleted key Delete || fail "Delete did not delete the object: $(log | tail -5)"
save
tr -d '\r' < "$project" | grep -x '\[0\]' >/dev/null && fail "the saved file still holds the deleted object"
undone() { [ "$(logged_times "Undo: ")" -ge 1 ]; }
shows_after undone key ctrl+z || fail "Ctrl+Z did not undo: $(log | tail -5)"
close_asks "undo past the save"
answer Escape
program_exited && fail "Cancel ended the program"
until_true windows_shown "$base" || fail "a window stayed open:$(visible_list)"

# 2. Saved, then a new scene from the scene list's own menu, below its rows:
# its first entry "シーンを新規作成" opens the scene dialog, whose OK makes the scene.
save
place=""
placed() { place=$(log | grep -o "scene list rows at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1); [ -n "$place" ]; }
until_true placed || fail "the scene list never placed its rows: $(log | tail -5)"
r=${place##* at }
X=${r%%,*}; r=${r#*,}; Y=${r%% *}; r=${r#* }; W=${r%%x*}; H=${r#*x}
dialog=""
scene_dialog() { find_named '^シーンを作成$'; dialog=$found_window; [ -n "$dialog" ]; }
open_menu() {
  wait_menus_closed
  xdotool mousemove --sync $((X + W / 2)) $((Y + H * 3)) click 3
  until_true more_shown || return 0
  xdotool key Down Return
}
more_shown() { [ "$(shown_count)" -gt "$base" ]; }
shows_after scene_dialog open_menu || fail "no scene dialog: $(log | tail -5)"
scene_made() { [ "$(logged_times "set current scnene (create)")" -ge 1 ]; }
# Four rows and the button row; OK sits at the bottom right, four lines wide.
press_ok() {
  scene_dialog || return 0
  local WIDTH HEIGHT X Y line
  window_geometry "$dialog" || return 0
  line=$(( (HEIGHT - 54) / 5 ))
  xdotool windowactivate --sync "$dialog" mousemove --window "$dialog" --sync $((WIDTH - 12 - 2 * line)) $((HEIGHT - 12 - line / 2)) click 1 || true
}
shows_after scene_made press_ok || fail "no scene was made: $(log | tail -5)"
until_true windows_shown "$base" || fail "a window stayed open:$(visible_list)"
close_asks "a new scene"
answer Return
wait_program_end
echo "close question: 1 passed, 0 failed"
