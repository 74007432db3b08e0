#!/usr/bin/env bash
# The colour setting panel of the real program on its own Xvfb screen with a
# window manager: a figure object chosen in the object list, its colour row's
# window button opens the panel on the colour; a click on the bottom of the
# hue ring makes the figure blue in the saved project, and one undo brings
# the colour back.
# Usage: colour-panel.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-colour-panel

program_settings 1200 1000
# The settings panel tall, so the figure's colour row shows.
tall_settings_panel

# A 640 x 360 scene with an orange square in the middle.
project="$work/colour.vpj2"
square_project <<'PROJECT'
X=0.00
PROJECT

start_settings_program

# Choosing the object shows its rows; the colour row's window button opens the panel.
choose_object "colour row \[色\] window button"
click_until_shown "colour row \[色\] window button" "colour circle" || fail "the colour setting panel did not open: $(log | tail -5)"

# The bottom of the ring is hue 240 (the top shows 60); the orange's
# saturation and value stay full: pure blue.
# The panel may move while the window makes room for it: the place is taken
# once the screen shows the ring's blue there.
x=0 y=0
ring_bottom_shown() {
  local cx cy cw ch d ring
  read -r cx cy cw ch <<<"$(place "colour circle")"
  d=$(( (cw < ch ? cw : ch) - 2 ))
  ring=$(( d / 8 ))
  x=$(( cx + (cw - d) / 2 + d / 2 ))
  y=$(( cy + (ch - d) / 2 + d / 2 + (d - ring) / 2 ))
  [[ "$(import -window root -crop "1x1+$x+$y" txt:- 2>/dev/null | tail -1)" =~ (#0000FF|#00000000FFFF)([^0-9A-F]|$) ]]
}
# A click the busy program passed over leaves the colour as it was: the ring
# is clicked again, where it shows blue now.
click_ring_bottom() {
  until_true ring_bottom_shown || fail "the ring's bottom is not blue at $x,$y: $(place "colour circle") $(import -window root -crop "1x1+$x+$y" txt:- | tail -1)"
  xdotool mousemove --sync "$x" "$y"
  xdotool mousemove --sync "$x" $((y + 1)) click 1
  save_as_is "after the click on the ring"
}
recoloured() { [ "$(saved 色)" != "ff4000" ]; }
retried recoloured click_ring_bottom || fail "no click on the ring's bottom changed the colour"
colour=$(saved 色)
[[ "$colour" =~ ^00(00|01|02)ff$ ]] || fail "the saved colour is $colour after a click on the ring's bottom, not blue"

undone() { test "$(count "Undo: ")" -ge 1; }
retried undone key ctrl+z || fail "the undo did not run"
save
[ "$(saved 色)" = "ff4000" ] || fail "one undo left the colour at $(saved 色)"
echo "colour panel: 1 passed, 0 failed"
