#!/usr/bin/env bash
# Panels that paint clean in the real program on its own Xvfb screen with a
# window manager: the time-control panel opened over the timeline, a picture
# dropped on an image object's file row, the object settings panel scrolled
# with the wheel and back, a block folded and another dragged above its
# neighbour. The settings and time-control panels must then show the very
# pixels a second start of the program paints at once for the same state
# (the saved project and the saved panel layout): no old row, text or ruler
# shows through what was painted over it.
# Usage: clean-repaint.sh PROGRAM PROBE   (run under xvfb-run -a)
set -euo pipefail
program=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-clean-repaint

program_settings 1200 960
tall_settings_panel
convert -size 64x48 xc:'#00ff00' "$work/green.png"

# An image object with no file yet, its X under time control, and three filters.
project="$work/repaint.vpj2"
{ small_scene_head; cat; } > "$project" <<'PROJECT'
[0]
layer=0
frame=0,299
[0.0]
effect.name=画像ファイル
ファイル=
[0.1]
effect.name=標準描画
X=-200.00,200.00,直線移動(時間制御),0
[0.2]
effect.name=ぼかし
[0.3]
effect.name=シャープ
[0.4]
effect.name=グロー
PROJECT

start_settings_program
choose_object "file row \[ファイル\] button"

# The y of a block's header, as last painted.
header_y() { place "block \[$1\] header" | awk '{print $2}' || true; }
# Moves the pointer off both panels (onto the main window's top left corner).
pointer_away() { xdotool mousemove --sync 60 60; }

# 1. The time-control panel, opened from X's clock icon; it takes room from the timeline.
until_eval 'test -n "$(place "number row \[X\] movement icon")"' || fail "the X row showed no clock icon"
click_shows "number row \[X\] movement icon" "time header" || fail "the time-control panel did not open: $(log | tail -5)"

# 2. The picture dropped on the image block's file row, where the row was
# last placed.
accepted() { list_windows && [ "${#shown_list[@]}" -gt 1 ]; }
drop_picture() {
  read -r fx fy fw fh <<<"$(place "file row \[ファイル\] button")"
  drag_files_to $((fx + fw / 2)) $((fy + fh / 2)) "$work/green.png"
  until_true accepted || { xdotool mouseup 1; fail "the settings panel did not accept the drag"; }
  release_drag
  save_as_is "after the drop"
}
file_set() { [ -n "$(saved 0.0 ファイル)" ]; }
shows_after file_set drop_picture || fail "no drop set the file row"
[[ "$(saved 0.0 ファイル)" == *green.png ]] || fail "the drop left the file [$(saved 0.0 ファイル)]"

# 3. Two wheel steps down over the image block and back up (the blur's header
# stays in sight; up goes no further than the top).
row_y() { header_y ぼかし; }
top=$(row_y)
over_image_block() {
  read -r hx hy hw hh <<<"$(place "block \[画像ファイル\] header")"
  xdotool mousemove --sync $((hx + hw / 2)) $((hy + hh / 2))
}
wheel_down() { over_image_block; xdotool click 5 click 5; }
wheel_up() { over_image_block; xdotool click 4 click 4 click 4; }
scrolled_down() { test "$(row_y)" -lt "$top"; }
scrolled_back() { test "$(row_y)" -eq "$top"; }
shows_after scrolled_down wheel_down || fail "the wheel did not scroll the panel"
shows_after scrolled_back wheel_up || fail "the wheel did not scroll the panel back"

# 4. The blur folded with its header's first button: the block below moves up.
below=$(header_y シャープ)
fold_blur() {
  local bx by bw bh
  read -r bx by bw bh <<<"$(place "block \[ぼかし\] header")"
  xdotool mousemove --sync $((bx + bh / 2)) $((by + bh / 2)) click 1
}
folded() { test "$(header_y シャープ)" -lt "$below"; }
shows_after folded fold_blur || fail "the blur did not fold"

# 5. The glow dragged by its header above the sharpening, from where the
# headers were last painted.
drag_glow() {
  local gx gy gw gh target y
  read -r gx gy gw gh <<<"$(place "block \[グロー\] header")"
  target=$(header_y シャープ)
  xdotool mousemove --sync $((gx + gw / 2)) $((gy + gh / 2)) mousedown 1
  for y in $(seq $((gy + gh / 2 - 4)) -8 $((target - 8))); do xdotool mousemove --sync $((gx + gw / 2)) "$y"; done
  xdotool mouseup 1
}
glow_above() { test "$(header_y グロー)" -lt "$(header_y シャープ)"; }
shows_after glow_above drag_glow || fail "the glow was not moved up"
save "after the changes"
chain=$(tr -d '\r' < "$project" | sed -n 's/^effect.name=//p' | tr '\n' ' ')
[[ "$chain" == *"グロー "*"シャープ "* ]] || fail "the saved chain is $chain"
grep -A1 -F "effect.name=ぼかし" "$project" | grep -F "display.hide=1" >/dev/null || fail "the saved blur is not folded"

# The settings panel and the time-control panel as they are now, once the
# screen holds still (the pointer away, nothing left to paint).
# Usage: panels_shot PREFIX
panels_shot() {
  pointer_away
  local sx sy sw sh tx ty tw th
  read -r sx sy sw sh <<<"$(place "settings panel \[\] area")"
  read -r tx ty tw th <<<"$(place "time header")"
  still() {
    screen_shot "$sw" "$sh" "$sx" "$sy" "$work/s-now.png"
    screen_shot "$tw" "$th" "$tx" "$ty" "$work/t-now.png"
    if [ -f "$work/s-was.png" ] && ! differs "$work/s-now.png" "$work/s-was.png" &&
      ! differs "$work/t-now.png" "$work/t-was.png"; then
      return 0
    fi
    mv "$work/s-now.png" "$work/s-was.png"
    mv "$work/t-now.png" "$work/t-was.png"
    return 1
  }
  rm -f "$work/s-was.png" "$work/t-was.png"
  until_true still || fail "the panels did not hold still"
  mv "$work/s-was.png" "$work/$1-settings.png"
  mv "$work/t-was.png" "$work/$1-time.png"
  echo "$sx $sy $sw $sh $tx $ty $tw $th" > "$work/$1-places.txt"
}
panels_shot changed

# The File popup's last entry ends the program, which keeps the panels' layout.
quit_from_file_popup

# The second start paints the same state at once, the object chosen as it
# was left (no click chooses it again).
rm -rf "$data/Log"
start_settings_program
until_eval 'test -n "$(place "file row \[ファイル\] button")"' || fail "the second start did not show the object chosen"
until_eval 'test -n "$(place "time header")"' || fail "the second start showed no time-control panel"
panels_shot fresh
[ "$(cat "$work/changed-places.txt")" = "$(cat "$work/fresh-places.txt")" ] ||
  fail "the second start laid the panels out elsewhere: $(cat "$work/changed-places.txt") / $(cat "$work/fresh-places.txt")"

# Pixels apart by more than anti-aliasing may make (a few levels of each colour).
apart() { differing "$1" "$2" 3; }
for part in settings time; do
  n=$(apart "$work/changed-$part.png" "$work/fresh-$part.png")
  [ "$n" -le 4 ] || {
    compare -fuzz 3% "$work/changed-$part.png" "$work/fresh-$part.png" "$work/diff-$part.png" 2>/dev/null || true
    fail "the $part panel differs from a fresh paint in $n pixels"
  }
done
echo "clean repaint: 1 passed, 0 failed"
