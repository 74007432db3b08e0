#!/usr/bin/env bash
# The object settings panel of the real program on its own Xvfb screen with a
# window manager: a figure object chosen in the object list shows its rows;
# dragging its 拡大率 value and typing a value into X change the preview and
# the saved project, and one undo each brings the saved values back.
# Usage: settings-panel.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-settings-panel

program_settings 1200 800

# A 640 x 360 scene with a 60-pixel square in the middle.
project="$work/settings.vpj2"
square_project <<'PROJECT'
X=0.00
拡大率=100.000
PROJECT

saved_section=0.1
start_settings_program
# The preview shows a frame other than the one in the picture.
preview_changed() { frame_shot "$work/now.png"; differs "$1" "$work/now.png"; }

# Choosing the object in the object list shows its rows in the panel.
choose_object "number row \[拡大率\] value"
until_eval 'test -n "$(place "number row \[X\] value")"' || fail "the panel showed no X row"
# The preview holds still for two shots in a row; the still one is kept in
# $work/NAME.png.
holds_still() {
  frame_shot "$work/shot.png"
  [ -f "$work/$1.png" ] && ! differs "$work/shot.png" "$work/$1.png" && return 0
  mv "$work/shot.png" "$work/$1.png"
  return 1
}
# The preview with the chosen object's handles, once it holds still.
until_true holds_still before || fail "the preview did not settle"

# Drag 拡大率 to the right, from where its value was last drawn.
drag_zoom() {
  local zx zy zw zh step
  read -r zx zy zw zh <<<"$(place "number row \[拡大率\] value")"
  xdotool mousemove --sync $((zx + zw / 2)) $((zy + zh / 2))
  xdotool mousedown 1
  for step in 2 4 8 12 16 20; do xdotool mousemove --sync $((zx + zw / 2 + step)) $((zy + zh / 2)); done
  xdotool mouseup 1
}
zoomed() { preview_changed "$work/before.png"; }
shows_after zoomed drag_zoom || fail "dragging 拡大率 did not change the preview"
# The zoomed preview once it holds still: a busy program may still be drawing
# it, and a half-drawn picture would differ from the next one whatever X is.
until_true holds_still zoomed || fail "the zoomed preview did not settle"
save
zoom=$(saved 拡大率)
awk -v z="$zoom" 'BEGIN{exit !(z > 100)}' || fail "the saved 拡大率 is $zoom after dragging it up"

# Type 100 into X.
type_x() {
  local xx xy xw xh
  read -r xx xy xw xh <<<"$(place "number row \[X\] value")"
  xdotool mousemove --sync $((xx + xw / 2)) $((xy + xh / 2)) click 1
  xdotool type --delay 50 "100"
  key Return
}
moved() { preview_changed "$work/zoomed.png"; }
shows_after moved type_x || fail "typing 100 into X did not change the preview"
save
[ "$(saved X)" = "100.00" ] || fail "the saved X is $(saved X), not 100.00"
[ "$(saved 拡大率)" = "$zoom" ] || fail "typing into X changed 拡大率 to $(saved 拡大率)"

# One undo each: first X, then 拡大率.
undone() { test "$(count "Undo: ")" -ge "$1"; }
undone_once() { undone 1; }
shows_after undone_once key ctrl+z || fail "the first undo did not run"
save
[ "$(saved X)" = "0.00" ] || fail "one undo left X at $(saved X)"
[ "$(saved 拡大率)" = "$zoom" ] || fail "the first undo also took back 拡大率: $(saved 拡大率)"
undone_twice() { undone 2; }
shows_after undone_twice key ctrl+z || fail "the second undo did not run"
save
[ "$(saved 拡大率)" = "100.000" ] || fail "the second undo left 拡大率 at $(saved 拡大率)"
back() { frame_shot "$work/now.png"; ! differs "$work/before.png" "$work/now.png"; }
until_true back || fail "the preview did not come back"
echo "settings panel: 1 passed, 0 failed"
