#!/usr/bin/env bash
# The colour setting panel of the real program on its own Xvfb screen with a
# window manager: a figure object chosen in the object list, its colour row's
# window button opens the panel on the colour; a click on the bottom of the
# hue ring makes the figure blue in the saved project, and one undo brings
# the colour back. After four swatches of the palette, one after another,
# the panel shows, pixel for pixel, what a full repaint of it shows.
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
click_shows "colour row \[色\] window button" "colour circle" || fail "the colour setting panel did not open: $(log | tail -5)"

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
  ask grab dot root "$x" "$y" 1 1 && ask pixel dot 0 0 && [ "${query_answer[0]}" = "#0000FF" ]
}
# One click on the ring, where it shows blue.
click_ring_bottom() {
  until_true ring_bottom_shown || fail "the ring's bottom is not blue at $x,$y: $(place "colour circle") $(ask_line pixel dot 0 0)"
  xdotool mousemove --sync "$x" "$y"
  xdotool mousemove --sync "$x" $((y + 1)) click 1
  save_as_is "after the click on the ring"
}
recoloured() { [ "$(saved 色)" != "ff4000" ]; }
shows_after recoloured click_ring_bottom || fail "no click on the ring's bottom changed the colour"
colour=$(saved 色)
[[ "$colour" =~ ^00(00|01|02)ff$ ]] || fail "the saved colour is $colour after a click on the ring's bottom, not blue"

undone() { test "$(count "Undo: ")" -ge 1; }
shows_after undone key ctrl+z || fail "the undo did not run"
save
[ "$(saved 色)" = "ff4000" ] || fail "one undo left the colour at $(saved 色)"

# Four swatches of the default palette (a row for each hue, darker to the
# right), each clicked once, which changes the saved colour; each lies up and left
# of the one before, away from the tip shown below the pointer.
swatch() {
  local px py pw ph
  read -r px py pw ph <<<"$(place "colour palette")"
  xdotool mousemove --sync $((px + (2 * column + 1) * pw / 16)) $((py + (2 * row + 1) * ph / 16)) click 1
  save_as_is "after the click on swatch $row,$column"
}
for cell in "5 6" "3 4" "2 2" "1 0"; do
  read -r row column <<<"$cell"
  colour=$(saved 色)
  recoloured() { [ "$(saved 色)" != "$colour" ]; }
  shows_after recoloured swatch || fail "no click on swatch $row,$column changed the colour from $colour"
done

# The panel from its header down to the bottom of the circle and the
# palette, with the pointer off the window (no swatch under it, no tip).
panel_shot() {
  local hx hy hw hh cx cy cw ch px py pw ph bottom
  read -r hx hy hw hh <<<"$(place "colour header")"
  read -r cx cy cw ch <<<"$(place "colour circle")"
  read -r px py pw ph <<<"$(place "colour palette")"
  bottom=$((cy + ch > py + ph ? cy + ch : py + ph))
  screen_shot "$hw" $((bottom - hy)) "$hx" "$hy" "$1"
}
# Shots a second apart at least (a busy program may hold a half-drawn panel still for a moment).
panel_settled() {
  windows_shown 1 || return 1
  [ -f "$work/b.png" ] && nap 0.9
  panel_shot "$work/a.png"
  [ -f "$work/b.png" ] && [ "$(differing "$work/a.png" "$work/b.png")" -eq 0 ] && return 0
  mv "$work/a.png" "$work/b.png"
  return 1
}
settled_panel() { rm -f "$work/b.png"; until_true panel_settled || fail "the colour panel did not settle"; cp "$work/b.png" "$1"; }
xdotool mousemove --sync 1275 1020
settled_panel "$work/changed.png"
places=$(place "colour circle")
# A full repaint: the window made narrower and wide again lays every panel
# out and paints it anew.
window_geometry "$window" || fail "the main window is gone"
x=$ABS_X y=$ABS_Y w=$WIDTH h=$HEIGHT
width_is() { window_geometry "$window" && [ "$WIDTH" -eq "$1" ]; }
narrower() { width_is $((w - 100)); }
shows_after narrower xdotool windowsize "$window" $((w - 100)) "$h" || fail "the window did not get narrower"
wide_again() { width_is "$w" && [ "$(place "colour circle")" = "$places" ]; }
shows_after wide_again xdotool windowsize "$window" "$w" "$h" || fail "the window did not get its width back: $(place "colour circle") against $places"
settled_panel "$work/repainted.png"
exact=$(differing "$work/changed.png" "$work/repainted.png" 0)
[ "$exact" = 0 ] || fail "the colour panel after four swatches differs from its full repaint in $exact pixels"
echo "colour panel: 1 passed, 0 failed"
