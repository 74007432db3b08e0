#!/usr/bin/env bash
# The time-control panel of the real program on its own Xvfb screen with a
# window manager: a figure whose X moves with a time-controlled movement is
# chosen in the object list; the clock icon of its X row opens the panel
# bound to X; dragging the first point's handle changes the curve, which the
# saved project keeps; one undo brings the saved straight line back.
# Usage: time-control-panel.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-time-control

program_settings 1200 800

project="$work/curve.vpj2"
square_project <<'PROJECT'
X=-200.00,200.00,直線移動(時間制御),0
拡大率=100.000
PROJECT

saved_section=0.1
start_settings_program
straight=$(saved X)

# Choosing the object shows its rows; X carries the clock icon of its time curve.
choose_object "number row \[X\] movement icon"
logged "time curve plot at" && fail "the hidden time-control panel was laid out"

# The icon opens the time-control panel bound to X.
click_shows "number row \[X\] movement icon" "time curve plot" || fail "the time-control panel did not open: $(log | tail -5)"
read -r px py pw ph <<<"$(place "time curve plot")"
[ "$pw" -gt 40 ] && [ "$ph" -gt 40 ] || fail "the curve plot is only ${pw}x$ph"

# Drag the first point's handle, at a quarter of the way up the diagonal, to
# the right, where the plot was last placed.
drag_handle() {
  local px py pw ph hx hy step
  read -r px py pw ph <<<"$(place "time curve plot")"
  hx=$((px + pw / 4)); hy=$((py + ph - ph / 4))
  xdotool mousemove --sync "$hx" "$hy"
  xdotool mousedown 1
  for step in 4 8 16 24 32 40; do xdotool mousemove --sync $((hx + step)) "$hy"; done
  xdotool mouseup 1
  save_as_is "after the drag"
}
curve_saved() { [ "$(saved X)" != "$straight" ]; }
shows_after curve_saved drag_handle || fail "no drag of the handle changed the saved X ($(saved X))"
curved=$(saved X)
[[ "$curved" == "-200.00,200.00,直線移動(時間制御),0|"* ]] || fail "the saved X has no curve: $curved"
values=${curved#*|}
[ "$(tr ',' '\n' <<<"$values" | wc -l)" -eq 4 ] || fail "the moved handle saved $values, not the two end handles"
awk -v v="$values" 'BEGIN{split(v, a, ","); exit !(a[1] > 0.26 && a[2] == 0.25 && a[3] == 0.25 && a[4] == 0.25)}' ||
  fail "the moved handle saved $values"

# One undo gives the straight line back.
undone() { test "$(count "Undo: ")" -ge 1; }
shows_after undone key ctrl+z || fail "the undo did not run"
save "after the undo"
[ "$(saved X)" = "$straight" ] || fail "one undo left X=$(saved X)"
echo "time control panel: 1 passed, 0 failed"
