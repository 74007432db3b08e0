#!/usr/bin/env bash
# The program ended while an old-kind input plug-in's settings window is open
# (reached as a user reaches it: the Setting popup's "入力プラグインの設定",
# the plug-in's row, its menu's "プラグインの設定"), in the real program on its
# own Xvfb screen with a window manager: the host program it started for the
# plug-in ends with it, and the settings window goes. Ended three ways: by
# SIGTERM, which it serves its own way, by SIGKILL, which ends it at once, and
# by closing the main window. That close waits for the dialog the settings
# window was asked from, as a modal box's owner does: the settings window is
# brought forward, and the program ends at the close made once the user has
# closed the settings window and the dialog.
# Usage: plugin-settings-end.sh PROGRAM PLUGIN   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
plugin=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-plugin-settings-end

program_settings 1000 700
mkdir -p "$data/Plugin"
cp "$plugin" "$data/Plugin/RawExample.vin"
export VELMO_EXAMPLE_CONFIG="$work/config.txt"
printf 'Raw reader settings\npid\n' > "$VELMO_EXAMPLE_CONFIG"
project="$work/end.vpj2"
printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n' "$project" > "$project"
log() { cat "$data"/Log/* 2>/dev/null || true; }
logged() { log | grep -F "$1" >/dev/null; }

dialog=""
find_dialog() { find_named '^入力プラグインの設定$'; dialog=$found_window; [ -n "$dialog" ]; }
settings=""
find_settings() { settings=$(xdotool search --onlyvisible --class '^velmo-example-config$' 2>/dev/null | head -1); [ -n "$settings" ]; }
no_settings() { ! find_settings; }
# The host of the plug-in: the program's child process running pipe32vin.
host=""
find_host() {
  local pid
  host=""
  for pid in $(cat "/proc/$app_pid/task/"*/children 2>/dev/null); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(dirname "$program")/pipe32vin" ] && { host=$pid; return 0; }
  done
  return 1
}

start_window_manager || fail "the window manager did not start"
main_window_name='^(Velmo Kirta2|end\.vpj2)'
request_close() { wmctrl -i -c "$main"; }
closes_received() { input_log | grep -c '\] input: close request in window' || true; }
passed=0
for way in close term kill; do
  rm -rf "$data/Log"
  start_program "$project"
  main=$window
  until_true logged "load project file" || fail "$way: the project was not opened: $(log | tail -5)"
  until_true logged "register input plugin [Raw Example Reader]" || fail "$way: the plug-in was not registered: $(log | tail -5)"
  # The plug-in's row: the plug-ins are listed in the order they registered.
  row=$(log | grep -o 'register input plugin \[[^]]*\]' | awk '/Raw Example Reader/ { print NR - 1; exit }')
  # The Setting popup: File's, then three steps right; its seventh entry, run by Return.
  open_file_popup
  until_true popup_taller 100 || fail "$way: the File popup did not fill"
  popup_step Right 3
  until_true popup_taller 200 || fail "$way: the Setting popup did not open: $(popup_height)"
  xdotool key Home Down Down Down Down Down Down Return
  until_true find_dialog || fail "$way: no plug-in dialog: $(log | tail -5)"
  # The row's menu (a right click on the row) and its last entry.
  window_geometry "$dialog" || fail "$way: the plug-in dialog went"
  line=$((HEIGHT - 436 + 2))
  xdotool windowactivate --sync "$dialog" mousemove --window "$dialog" --sync 100 $((12 + line * (row + 1) + line / 2)) click 3
  menu_open() { count_menus; [ "$menu_count" -gt 0 ]; }
  until_true menu_open || fail "$way: the right click on the plug-in's row opened no menu"
  xdotool key Up Return
  until_true find_settings || fail "$way: no settings window: $(log | tail -5)"
  find_host || fail "$way: the program runs no host for the plug-in"
  if [ "$way" = close ]; then
    # The main window raised over the settings window first, as a person
    # turning back to the editor does: the close request is what brings the
    # settings window forward again.
    settings_forward() { stacked_above "$settings" "$main" "$dialog"; }
    settings_behind() { ! settings_forward; }
    shows_after settings_behind wmctrl -i -a "$main" || fail "close: the main window was not raised over the settings window: $(stacking)"
    one_close() { [ "$(closes_received)" -ge 1 ]; }
    shows_after one_close request_close || fail "close: the program never received the close request"
    until_true settings_forward || fail "close: the settings window was not brought forward at the close: $(stacking)"
    program_exited && fail "close: the program ended under the dialog it was waiting for"
    process_ended "$host" && fail "close: the plug-in's host ended while its settings window was open"
    xdotool windowclose "$settings"
    until_true no_settings || fail "close: the settings window did not close"
    dialog_gone() { ! find_dialog; }
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    shows_after dialog_gone xdotool key Escape || fail "close: Escape did not close the plug-in dialog"
    two_closes() { [ "$(closes_received)" -ge 2 ]; }
    shows_after two_closes request_close || fail "close: the program never received the second close request"
    until_true program_exited || fail "close: the close did not end the program: $(log | tail -5)"
    wait_program_end
    until_true process_ended "$host" || fail "close: the plug-in's host stayed after the program ended"
    echo "ok: $way"
    passed=$((passed + 1))
    continue
  fi
  kill "-${way^^}" "$app_pid"
  until_true program_exited || fail "$way: the program did not end while the settings window was open"
  if [ "$way" = kill ]; then
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
  else
    wait_program_end
  fi
  until_true process_ended "$host" || fail "$way: the plug-in's host stayed after the program ended"
  until_true no_settings || fail "$way: the plug-in's settings window stayed after the program ended"
  echo "ok: $way"
  passed=$((passed + 1))
done
echo "plugin settings end: $passed passed, 0 failed"
