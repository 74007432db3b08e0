#!/usr/bin/env bash
# Close requests around the menu bar of the real program on its own Xvfb
# screen with a window manager: sent once as the window manager sends it
# while a popup of the bar is open (and while a popup below it is open too),
# and made once with a click on the window manager's close button right
# after Escape closed the popup. Each ends the program (nothing to save).
# Usage: menu-close.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-menu-close
program_settings 900 700
start_window_manager || fail "the window manager did not start"

file_popup() { open_file_popup; }
# The File popup, then the one of its "ファイル出力" entry (third from the bottom).
export_popup() {
  open_file_popup
  _below_open() { windows_shown 3; }
  _up_right() { xdotool key Up Up Up Right; }
  shows_after _below_open _up_right || fail "the popup below File did not open:$(visible_list)"
}
# Escape once the popup shows its entries, as a person sees it.
file_popup_escaped() {
  open_filled_file_popup || fail "the File popup did not fill:$(visible_list)"
  _popup_gone() { windows_shown 1; }
  shows_after _popup_gone xdotool key Escape || fail "Escape did not close the File popup:$(visible_list)"
}
# The request as the window manager sends it (the close message).
request_close() { wmctrl -i -c "$window"; }
# A click on the close button at the right of the window manager's title bar.
click_close_button() {
  local x y width left right top X Y WIDTH HEIGHT
  window_geometry "$window" || fail "the main window is gone"
  x=$ABS_X y=$ABS_Y width=$WIDTH
  read -r left right top _ <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  x=$((x + width + right - 12)); y=$((y - top / 2))
  xdotool mousemove "$x" "$y" click 1
}

# what opens (or closes) the menu | how the close is asked for
cases=(
  "file_popup request_close"
  "export_popup request_close"
  "file_popup_escaped click_close_button"
)
for entry in "${cases[@]}"; do
  read -r open close <<<"$entry"
  start_program
  until_true painted || fail "$open: the main window did not draw its panels"
  "$open"
  close_mark=$(inputs_received)
  closed() { input_log | grep '\] input: ' | tail -n +$((close_mark + 1)) | grep "close request" >/dev/null; }
  # Made once: a request the program never received fails the test.
  shows_after closed "$close" || fail "$open, $close: the program never received the close request: $(input_log | grep '\] input: ' | tail -4)"
  until_true program_exited || fail "$open, $close: the close request did not end the program:$(visible_list)"
  wait_program_end
  rm -rf "$data/Log"
  echo "ok: $open, $close"
done
echo "menu close: 1 passed, 0 failed"
