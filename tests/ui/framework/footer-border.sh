#!/usr/bin/env bash
# After input the main window shows what a paint of the whole window shows,
# in the real program on its own Xvfb screen with a window manager: a click
# on the timeline's ruler moves the cursor, and the footer, drawn again with
# the new frame in its text, keeps the panels' border that reaches into its
# top row. The window after the click is compared with the window minimised
# and restored, which paints every part of it again.
# Usage: footer-border.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-footer-border
source "$(dirname "${BASH_SOURCE[0]}")/../../support/timeline-test.sh"

timeline_settings 1000 900
project="$work/footer.vpj2"
one_figure_project
start_on_timeline
until_true painted || fail "the main window did not draw its panels"
wait_settled "$work/start.png"

state_has() { ask atoms "$window" _NET_WM_STATE && [[ "${query_answer[0]}" == *"$1"* ]]; }
minimised() { state_has _NET_WM_STATE_HIDDEN; }
shown_again() { ! minimised; }
# The window minimised and restored, each asked for once, and its picture,
# painted anew and settled, in the file.
repainted() {
  xdotool windowminimize "$window"
  until_true minimised || fail "the window was not minimised"
  wmctrl -i -a "$window"
  until_true shown_again || fail "the window was not shown again"
  wait_settled "$1"
}
# The footer: the window's bottom rows.
footer_rows() {
  local w h
  ask size "$1" || return 1
  read -r w h <<<"${query_answer[0]}"
  ask crop "$2" "$1" 0 $((h - 24)) "$w" 24
}
# The colour of the footer's top row at a quarter of the width, for a
# failure's message.
top_row() {
  local w h
  ask size "$1" && read -r w h <<<"${query_answer[0]}" && ask_line pixel "$1" $((w / 4)) $((h - 24))
}

# Where the ruler's frame 30 is, read before the window is minimised (its
# rows are logged again where a minimised window has them).
ruler_x=$(fx 30) ruler_y=$((Y0 - 5))
repainted "$work/full.png"
# The click, once, on the ruler at frame 30: the footer's text shows the
# new frame.
xdotool mousemove "$ruler_x" "$ruler_y" click 1
footer_changed() {
  shot "$work/now.png" && footer_rows "$work/now.png" now-footer && footer_rows "$work/full.png" full-footer &&
    ask differing now-footer full-footer 4 && [ "${query_answer[0]}" -gt 0 ]
}
until_true footer_changed || fail "the click on the ruler did not move the cursor: $(log | grep '\] input: ' | tail -4)"
# The pointer leaves the window, so that no tip comes over it.
xdotool mousemove 1270 1015
wait_settled "$work/after.png"
repainted "$work/again.png"
differ=$(differing "$work/after.png" "$work/again.png")
[ "$differ" -eq 0 ] ||
  fail "after the click the window differs from its full paint in $differ pixels (the footer's top row $(top_row "$work/after.png"), painted again $(top_row "$work/again.png"))"
echo "footer border: 1 passed, 0 failed"
