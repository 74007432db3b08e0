#!/usr/bin/env bash
# The mouse after a dialog in the real program on its own Xvfb screen with a
# window manager: each control of the object settings panel that opens a
# dialog is clicked once (press and release at one point), the dialog is
# closed by Escape or accepted by Return, and then one click on another
# row's name opens that row's popup: the click goes where it points, the
# dialog does not come back and the click is not swallowed. A click is made
# again only when the program never received it.
# Usage: dialog-clicks.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-dialog-clicks

program_settings 1200 1000
tall_settings_panel
picture="$work/still.png"
convert -size 64x48 xc:orange "$picture"

# An image object with no file yet; its zoom moves at random (a setting
# value behind the gear icon of its row).
project="$work/dialogs.vpj2"
{ small_scene_head; cat; } > "$project" <<'PROJECT'
[0]
layer=0
frame=0,299
[0.0]
effect.name=画像ファイル
ファイル=
[0.1]
effect.name=標準描画
拡大率=100.000,200.000,ランダム移動,0
PROJECT

start_settings_program
choose_object "number row \[拡大率\] movement icon"
until_eval 'test -n "$(place "file row \[ファイル\] button")"' || fail "the panel showed no file row"
main=$window

# The program's shown window named as the pattern, other than the main one.
dialog=""
find_dialog_named() {
  dialog=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | grep -vx "$main" | head -1)
  [ -n "$dialog" ]
}
# A popup menu of the program is open.
menu_open() { [ "$(menus_shown)" -gt 0 ]; }
no_menu() { ! menu_open; }
click_middle() {
  local x y w h
  read -r x y w h <<<"$(place "$1")"
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}

# Closing a dialog: Escape, or Return (with a picture's path typed into a
# file chooser first).
close_escape() { xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape 2>/dev/null || true; }
close_return() {
  xdotool windowactivate --sync "$dialog" 2>/dev/null || return 0
  if [ "$(xdotool getwindowname "$dialog")" = Open ]; then
    xdotool key --clearmodifiers ctrl+l
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "$picture"
  fi
  xdotool key --clearmodifiers Return
}

# The cases, one a line: a name | the place clicked | the dialog's name (a
# pattern) | how it is closed (close_escape or close_return).
cases="the gear icon of a number row, Escape|number row \[拡大率\] movement icon|^ランダム移動\$|close_escape
the gear icon of a number row, Return|number row \[拡大率\] movement icon|^ランダム移動\$|close_return
the file row's button, Escape|file row \[ファイル\] button|^Open\$|close_escape
the file row's button, a file and Return|file row \[ファイル\] button|^Open\$|close_return"

while IFS='|' read -r -u 3 name opener title closer; do
  _opened() { find_dialog_named "$title"; }
  _click_opener() { click_middle "$opener"; }
  retried _opened _click_opener || fail "$name: one click opened no dialog: $(log | tail -5)"
  _closed() { ! find_dialog_named "$title"; }
  retried _closed "$closer" || fail "$name: the dialog stayed open"
  # One click on another row's name: its popup opens, and no dialog.
  _click_x_name() { click_middle "number row \[X\] name"; }
  retried menu_open _click_x_name || fail "$name: the click after the dialog opened no popup:$(visible_list)"
  _closed || fail "$name: the click after the dialog opened the dialog again"
  _escape() { xdotool key Escape; }
  retried no_menu _escape || fail "$name: the popup stayed open"
  echo "ok: $name"
done 3<<<"$cases"

# The chosen picture is the file row's.
save "after the dialogs"
[ "$(saved 0.0 ファイル)" = "$picture" ] || fail "the file row holds '$(saved 0.0 ファイル)', not $picture"
echo "dialog clicks: 1 passed, 0 failed"
