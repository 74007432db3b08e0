#!/usr/bin/env bash
# The preview of the real program on its own Xvfb screen with a window
# manager: dragging an object's centre 100 pixels to the right moves its X by
# the scene pixels those screen pixels stand for, in the saved project, and
# one undo puts it back; the wheel steps the cursor; dragging the zoom button
# upwards scales the frame; the two range buttons set the frame range; the
# play button plays the range and the time counter runs.
# Usage: preview-anchors.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-preview-anchors
source "$(dirname "${BASH_SOURCE[0]}")/../../support/preview-test.sh"

program_settings 1000 760

# A 640 x 360 scene of ten seconds with a 60-pixel square in the middle.
project="$work/anchors.vpj2"
{ preview_scene_head ""; square_object 0 60; } > "$project"

start_window_manager || fail "the window manager did not start"
main_window_name='^(Velmo Kirta2|anchors\.vpj2.*)$'
start_program "$project"

saved_x() { awk -F= '/^\[0\.1\]/{s=1;next} /^\[/{s=0} s&&$1=="X"{print $2}' "$project"; }

wait_first_frame

# Drag the object's centre 100 pixels to the right, once the window holds
# still (placed by the window manager and drawn), from the frame's newest
# place.
wait_settled "$work/placed.png"
read -r fx fy fw fh <<<"$(frame_place)"
cx=$((fx + fw / 2)); cy=$((fy + fh / 2))
mark=$(inputs_received)
xdotool mousemove "$cx" "$cy"
xdotool mousedown 1
for step in 10 20 40 60 80 100; do xdotool mousemove $((cx + step)) "$cy"; done
xdotool mouseup 1
save
[ "$(saved_x)" != "0.00" ] || { step_unseen "$mark" "the drag of the object's centre"; fail "the drag of the object's centre did not move it"; }
expected=$(awk -v w="$fw" 'BEGIN{printf "%.2f", 100 * 640 / w}')
moved=$(saved_x)
awk -v a="$moved" -v b="$expected" 'BEGIN{d=a-b; if (d<0) d=-d; exit !(d <= 640 / 300 + 0.01)}' \
  || fail "dragging 100 pixels on a $fw-pixel frame moved X to $moved, not about $expected"

undone() { logged "Undo: "; }
shows_after undone key ctrl+z || fail "the undo did not run"
save
back=$(saved_x)
awk -v a="$back" 'BEGIN{exit !(a == 0)}' || fail "one undo left X at $back"

# The wheel steps the cursor: down goes forward a frame.
wheel_down() { xdotool mousemove "$cx" "$cy" click 5; }
stepped_to_1() { logged "frame 1 shown at"; }
shows_after stepped_to_1 wheel_down || fail "the wheel did not step the cursor"

# The zoom button dragged upwards, from where the log last placed it, scales
# the frame.
[ -n "$(log | grep -o "zoom button at" | tail -1)" ] || fail "the zoom button was never placed"
zoom_drag() {
  local place zx zy step
  place=$(log | grep -o "zoom button at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1)
  zx=$(sed -E 's/zoom button at ([0-9]+),.*/\1/' <<<"$place"); zy=$(sed -E 's/zoom button at [0-9]+,([0-9]+) .*/\1/' <<<"$place")
  xdotool mousemove --sync $((zx + 4)) $((zy + 4))
  xdotool mousedown 1
  for step in 10 30 60 100 140; do xdotool mousemove $((zx + 4)) $((zy + 4 - step)); done
  xdotool mouseup 1
}
grown() { local w; read -r _ _ w _ <<<"$(frame_place)"; [ "$w" -gt "$fw" ]; }
zoom_detail() {
  echo "the frame at $(frame_place), $fw wide before; windows:$(visible_list);" \
    "$(log | grep -E "zoom button at|frame drawn at|WARN|ERROR" | tail -6)"
}
step_shows "zooming in" grown zoom_drag zoom_detail
log | grep "zoom [1-9][0-9]*$" >/dev/null || fail "the zoom was not a percentage: $(log | grep -o 'zoom [0-9]*$' | tail -1)"

# The range buttons take the cursor as the range's ends. Each button is
# clicked once where the playback bar was last placed.
[ -n "$(log | grep -o "playback buttons at" | tail -1)" ] || fail "the playback bar was never placed"
range_from_1() { logged "frame range 1 to 299"; }
shows_after range_from_1 click_button 5 || fail "the range start did not take the cursor: $(log | grep 'frame range' | tail -2)"

# Play the range 1 to 299 from the cursor: the time counter runs. Stopping
# puts the cursor back on frame 1 (ReturnCursorPosition is on by default).
counter=$(log | grep -o "time counter at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1)
tx=$(sed -E 's/time counter at ([0-9]+),.*/\1/' <<<"$counter"); ty=$(sed -E 's/time counter at [0-9]+,([0-9]+) .*/\1/' <<<"$counter")
tw=$(sed -E 's/.* ([0-9]+)x[0-9]+$/\1/' <<<"$counter"); th=$(sed -E 's/.*x([0-9]+)$/\1/' <<<"$counter")
shot() { screen_shot "$tw" "$th" "$tx" "$ty" "$1"; }
shot "$work/counter0.png"
differs() { shot "$work/counter.png" && ask differing screen "$1" 0 && [ "${query_answer[0]}" -gt 0 ]; }
moved_from_start() { differs "$work/counter0.png"; }
shows_after moved_from_start click_button 0 || fail "the time counter did not move after play"
cp "$work/counter.png" "$work/counter1.png"
until_true differs "$work/counter1.png" || fail "the time counter stopped after its first step"
back_to_1=$(count "frame 1 shown at")
stopped_on_1() { test "$(count "frame 1 shown at")" -gt "$back_to_1"; }
shows_after stopped_on_1 click_button 0 || fail "stopping did not put the cursor back on frame 1"

# One frame a click, each waited for.
for step_to in 2 3 4 5; do
  shown_before=$(count "frame $step_to shown at")
  stepped() { test "$(count "frame $step_to shown at")" -gt "$shown_before"; }
  next_frame() { click_button 2; }
  step_shows "the next-frame button stepping to frame $step_to" stepped next_frame
done
range_to_5() { logged "frame range 1 to 5"; }
shows_after range_to_5 click_button 6 || fail "the range end did not take the cursor: $(log | grep 'frame range' | tail -2)"
echo "X after the drag: $moved (about $expected on a $fw-pixel frame); zoomed frame: $(frame_place)"
echo "preview anchors: 1 passed, 0 failed"
