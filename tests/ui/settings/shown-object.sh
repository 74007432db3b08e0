#!/usr/bin/env bash
# What the object settings panel and the object list show after the project
# changes under them, in the real program on its own Xvfb screen with a window
# manager: a letter typed into a text object's entry and taken back with
# Ctrl+Z brings the object list's label back; a figure added on the
# timeline (and so chosen) and taken back with Ctrl+Z leaves the panel empty;
# a new project (Ctrl+N, OK) leaves the panel and the list empty.
# Usage: shown-object.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-shown-object

program_settings 1200 1000
# The settings panel tall, so the text entry shows.
tall_settings_panel

project="$work/shown.vpj2"
text_project 40 'ab\ncd' </dev/null

start_settings_program

# Crops a logged place of the screen into a picture: the part from the given
# fractions (of its width and height, in hundredths) to its far corner.
crop_place() {
  local what=$1 left=$2 top=$3 right=$4 bottom=$5 out=$6 x y w h
  read -r x y w h <<<"$(place "$what")"
  screen_shot $((w * (right - left) / 100)) $((h * (bottom - top) / 100)) \
    $((x + w * left / 100)) $((y + h * top / 100)) "$out"
}
# The label of the object list's first row.
first_label() { crop_place "object list rows" 10 0 60 100 "$1"; }
# The settings panel below its header shows one colour only: no block, no row.
panel_empty() {
  crop_place "settings panel \[\] area" 2 15 85 98 "$work/panel.png" && ask colours screen && [ "${query_answer[0]}" -eq 1 ]
}
same_picture() { [ "$(differing "$1" "$2")" -eq 0 ]; }

choose_object "text row \[テキスト\] entry"
# The label as it stands, once it holds still.
label_settled() {
  first_label "$work/l1.png"
  [ -f "$work/l0.png" ] && same_picture "$work/l0.png" "$work/l1.png" && return 0
  mv "$work/l1.png" "$work/l0.png"
  return 1
}
until_true label_settled || fail "the object list's label did not settle"
cp "$work/l0.png" "$work/abc.png"

# 1. A letter typed at the end of the text renames the row; Ctrl+Z takes it
# back, and the row's label with it.
type_letter() {
  local ex ey ew eh
  read -r ex ey ew eh <<<"$(place "text row \[テキスト\] entry")"
  xdotool mousemove --sync $((ex + ew - 10)) $((ey + eh - 10)) click 1
  key ctrl+End
  xdotool type --delay 50 "X"
}
label_changed() { first_label "$work/now.png"; ! same_picture "$work/abc.png" "$work/now.png"; }
shows_after label_changed type_letter || fail "typing into the entry did not change the object list's label"
# Ctrl+Z of the Edit menu, with the entry let go (a click on the strip above the panel).
undo_outside() {
  local px py pw ph
  read -r px py pw ph <<<"$(place "settings panel \[\] area")"
  xdotool mousemove --sync $((px + pw / 2)) $((py - 3)) click 1
  key ctrl+z
}
undone() { logged "Undo: "; }
shows_after undone undo_outside || fail "Ctrl+Z did not undo: $(log | tail -5)"
label_back() { first_label "$work/now.png"; same_picture "$work/abc.png" "$work/now.png"; }
until_true label_back || fail "after the undo the object list kept the typed letter in its label"
echo "ok: the object list's label follows an undo"

# 2. A figure added on the timeline is chosen and shown; Ctrl+Z takes it away
# and the panel shows nothing.
[ -n "$(log | grep -o "timeline rows at" | tail -1)" ] || fail "the timeline logged no rows"
# Layer 2, 200 pixels into the timeline, where its rows were last placed.
timeline_point() {
  local rows corner lh
  rows=$(log | grep -o "timeline rows at [0-9]*,[0-9]* [0-9]*x[0-9]*, [0-9]* high" | tail -1)
  read -r _ _ _ corner _ lh _ <<<"$rows"
  tx=$((${corner%%,*} + 200)); ty=$((${corner#*,} + 2 * lh + lh / 2 + 3))
}
menus_open() { [ "$(menus_shown)" -ge "$1" ]; }
a_menu_open() { menus_open 1; }
# "オブジェクトを追加"; its fifth entry is "図形".
add_figure() {
  wait_menus_closed
  timeline_point
  xdotool mousemove --sync "$tx" "$ty" click 3
  until_true a_menu_open || return 0
  xdotool key Down Right
  until_true menus_open 2 || return 0
  xdotool key Down Down Down Down Return
}
figure_made() { logged "create object [図形] layer=2"; }
shows_after figure_made add_figure || fail "no figure was made: $(log | tail -5)"
until_eval 'test -n "$(place "block \[図形\] header")"' || fail "the panel did not show the new figure"
! panel_empty || fail "the panel looks empty with the figure chosen"
before=$(count "Undo: ")
undone_again() { test "$(count "Undo: ")" -gt "$before"; }
shows_after undone_again key ctrl+z || fail "Ctrl+Z did not undo the figure"
until_true panel_empty || fail "the panel still shows the figure the undo took away"
echo "ok: an undo that takes the chosen object away empties the panel"

# 3. The text object chosen again; a new project empties the panel and the list.
panel_shows() { ! panel_empty; }
shows_after panel_shows choose_object || fail "choosing the text object again showed nothing"
# Ctrl+N, pressed once: the undos took every change back, so no box asks
# about changes and the project dialog shows (a box that shows is a fault).
dialog=""
find_dialog() { find_named '^プロジェクトを作成$'; dialog=$found_window; [ -n "$dialog" ]; }
# The program's shown windows of a dialog's type besides the main one (a box), one a line.
dialog_boxes() {
  local l id types
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id _ _ _ _ types _ <<<"$l"
    [ "$id" != "$window" ] && [[ $types == *_DIALOG* ]] && echo "$id"
  done
  true
}
asked() { find_dialog || [ -n "$(dialog_boxes)" ]; }
shows_after asked key ctrl+n || fail "Ctrl+N showed neither box nor dialog: $(visible_list)"
find_dialog || fail "Ctrl+N asked about changes the undos took back:$(visible_list)"
window_geometry "$dialog" || fail "the project dialog went"
line=$(((HEIGHT - 48) / 4))
press_ok() {
  find_dialog || return 0
  xdotool windowactivate --sync "$dialog" mousemove --window "$dialog" --sync $((WIDTH - 12 - 2 * line)) $((HEIGHT - 12 - line / 2)) click 1
}
created() { logged "create project file"; }
step_shows "OK of the project dialog" created press_ok
until_true panel_empty || fail "after a new project the panel still shows the old object"
list_empty() { first_label "$work/now.png" && ask colours screen && [ "${query_answer[0]}" -eq 1 ]; }
until_true list_empty || fail "after a new project the object list still shows a row"
echo "ok: a new project empties the panel and the object list"
echo "shown object: 1 passed, 0 failed"
