#!/usr/bin/env bash
# The text panel of the real program on its own Xvfb screen with a window
# manager: opened from the Display popup, it takes the text of the text
# object chosen in the object list; Japanese letters typed into it with
# xdotool change the preview where the text is and the saved project, and
# each undo key in the panel takes back one letter until the first picture
# is back.
# Usage: text-panel.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-text-panel

program_settings 1200 800

# A 640 x 360 scene with a large text in the middle.
project="$work/text.vpj2"
text_project 80 abc </dev/null

start_window_manager || fail "the window manager did not start"
# Keys of their own for the letters typed below.
python3 "$(dirname "${BASH_SOURCE[0]}")/../../support/screen-keys.py" "日本語" || fail "the letters got no keys"
start_settings_program

# Shots a second apart at least (a busy program may hold a half-drawn frame still for a moment).
settled() {
  [ -f "$work/b.png" ] && nap 0.9
  frame_shot "$work/a.png"
  [ -f "$work/b.png" ] && ! differs "$work/a.png" "$work/b.png" && return 0
  mv "$work/a.png" "$work/b.png"
  return 1
}
wait_settled() { rm -f "$work/b.png"; until_true settled || fail "the preview did not settle"; cp "$work/b.png" "$1"; }
# Pixels of the preview's middle third (where the text is) that differ from the picture.
middle_differs() {
  frame_shot "$work/now.png" && ask size screen || return 1
  local w h
  read -r w h <<<"${query_answer[0]}"
  ask crop m1 "$1" $((w / 4)) $((h / 3)) $((w / 2)) $((h / 3)) && ask crop m2 screen $((w / 4)) $((h / 3)) $((w / 2)) $((h / 3)) &&
    ask differing m1 m2 4 && [ "${query_answer[0]}" -gt 100 ]
}

# Choosing the object in the object list focuses it: its text entry shows in
# the settings panel.
choose_object "text row \[テキスト\] entry"

# The Display popup (File's label, then three to the left); its fifth panel
# entry is the text panel.
popup_open() { list_windows && [ "${#shown_list[@]}" -ge 2 ]; }
# The tallest window besides the main one: the open popup.
popup_height() { popup_heights | sort -n | awk 'END { print }'; }
# The object list's tip goes once the pointer has left its rows.
xdotool mousemove --window "$window" 20 10
until_true windows_shown 1 || fail "the object list's tip stayed"
open_filled_file_popup || fail "the File popup did not fill"
popup_step Left 3
until_true popup_taller "$file_height" || fail "the Display popup did not open: $(popup_height)"
xdotool key Down Down Down Down Down Down
opened() { test -n "$(place "text editor")"; }
shows_after opened xdotool key Return || fail "the Display popup did not open the text panel: $(log | tail -5)"
popup_gone() { local h; h=$(popup_height); [ -z "$h" ] || [ "$h" -lt 100 ]; }
until_true popup_gone || fail "the Display popup did not close"
wait_settled "$work/before.png"

# Japanese letters typed at the end of the text. While the editor has the
# keyboard, keys go to it: a click on the panel's title strip lets go of it
# before the project is saved.
read -r ex ey ew eh <<<"$(place "text editor")"
into_editor() { xdotool mousemove --sync $((ex + ew - 20)) $((ey + eh - 20)) click 1; }
out_of_editor() { xdotool mousemove --sync $((ex + ew / 2)) $((ey - 18)) click 1; }
type_letters() {
  into_editor
  key ctrl+End
  LC_ALL=C.UTF-8 xdotool type --delay 50 "日本語"
}
typed() { middle_differs "$work/before.png"; }
shows_after typed type_letters || fail "typing into the text panel did not change the text in the preview"
out_of_editor
save
[ "$(saved テキスト)" = "abc日本語" ] || fail "the saved text is '$(saved テキスト)', not abc日本語"

# Each undo key in the panel takes back one letter.
expected=("abc日本" "abc日" "abc")
undo_in_editor() { into_editor; key ctrl+z; }
for i in 1 2 3; do
  undone() { test "$(count "UndoText: ")" -ge "$i"; }
  shows_after undone undo_in_editor || fail "undo $i did not run"
  out_of_editor
  save
  [ "$(saved テキスト)" = "${expected[$((i - 1))]}" ] || fail "undo $i left '$(saved テキスト)'"
done
back() { ! middle_differs "$work/before.png"; }
until_true back || fail "the preview did not come back after the undo"
echo "text panel: 1 passed, 0 failed"
