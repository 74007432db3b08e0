#!/usr/bin/env bash
# An old-kind input plug-in's settings window, reached as a user reaches it
# (the Setting popup's "入力プラグインの設定", the plug-in's row, its menu's
# "プラグインの設定"), in the real program on its own Xvfb screen with a
# window manager: a click on the editor's main window while the window is open
# leaves the plug-in's window on top of the editor's windows. Three kinds of
# window: one bearing the host's process id, one titled as the dialog, one
# titled as the main window.
# Usage: plugin-window-raise.sh PROGRAM PLUGIN   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
plugin=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-plugin-raise

program_settings 1000 700
mkdir -p "$data/Plugin"
cp "$plugin" "$data/Plugin/RawExample.vin"
export VELMO_EXAMPLE_CONFIG="$work/config.txt"
project="$work/raise.vpj2"
printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n' "$project" > "$project"

start_window_manager || fail "the window manager did not start"
main_window_name='^(Velmo Kirta2|raise\.vpj2)'
start_program "$project"
main=$window
log() { cat "$data"/Log/* 2>/dev/null || true; }
logged() { log | grep -F "$1" >/dev/null; }
until_true logged "load project file" || fail "the project was not opened: $(log | tail -5)"
until_true logged "register input plugin [Raw Example Reader]" || fail "the plug-in was not registered: $(log | tail -5)"
# The plug-in's row: the plug-ins are listed in the order they registered.
row=$(log | grep -o 'register input plugin \[[^]]*\]' | awk '/Raw Example Reader/ { print NR - 1; exit }')

dialog=""
find_dialog() { find_named '^入力プラグインの設定$'; dialog=$found_window; [ -n "$dialog" ]; }
# The Setting popup: File's, then three steps right; its seventh entry, run by Return.
open_file_popup
until_true popup_taller 100 || fail "the File popup did not fill"
popup_step Right 3
until_true popup_taller 200 || fail "the Setting popup did not open: $(popup_height)"
xdotool key Home Down Down Down Down Down Down
shows_after find_dialog xdotool key Return || fail "no plug-in dialog: $(log | tail -5)"

settings=""
find_settings() { settings=$(xdotool search --onlyvisible --class '^velmo-example-config$' 2>/dev/null | head -1); [ -n "$settings" ]; }
no_settings() { ! find_settings; }
# The row's menu (a right click on the row) and its last entry.
open_settings() {
  local line list_line
  window_geometry "$dialog" || fail "the plug-in dialog went"
  line=$((HEIGHT - 436))
  list_line=$((line + 2))
  wait_menus_closed
  xdotool windowactivate --sync "$dialog" mousemove --window "$dialog" --sync 100 $((12 + list_line * (row + 1) + list_line / 2)) click 3
  _menu_shown() { count_menus; [ "$menu_count" -gt 0 ]; }
  until_true _menu_shown || return 0
  xdotool key Up Return
}
on_top() { stacked_above "$settings" "$main" "$dialog"; }
main_title=$(xdotool getwindowname "$main")
passed=0
for kind in pid dialog main; do
  case $kind in
    pid) printf 'Raw reader settings\npid\n' > "$VELMO_EXAMPLE_CONFIG" ;;
    dialog) printf '入力プラグインの設定\n' > "$VELMO_EXAMPLE_CONFIG" ;;
    main) printf '%s\n' "$main_title" > "$VELMO_EXAMPLE_CONFIG" ;;
  esac
  shows_after find_settings open_settings || fail "$kind: no settings window: $(log | tail -5)"
  until_true on_top || fail "$kind: the settings window did not come on top: $(stacking)"
  # The main window raised over the settings window first, as a person
  # turning back to the editor does: the click is what brings the settings
  # window forward again.
  behind() { ! on_top; }
  shows_after behind wmctrl -i -a "$main" || fail "$kind: the main window was not raised over the settings window: $(stacking)"
  # A click on the main window, where neither the dialog nor the settings lie.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  mark=$(inputs_received)
  xdotool mousemove --sync $((X + WIDTH - 40)) $((Y + HEIGHT - 40)) click 1
  click_received() { [ "$(inputs_received)" -gt "$mark" ]; }
  until_true click_received || fail "$kind: the program never received the click on the main window"
  # What the window manager does with the click, then the raise after it.
  until_true on_top || fail "$kind: the settings window stayed under the editor: $(stacking)"
  xdotool windowclose "$settings"
  until_true no_settings || fail "$kind: the settings window did not close"
  passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
