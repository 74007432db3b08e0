#!/usr/bin/env bash
# The mouse after a dialog in the real program on its own Xvfb screen with a
# window manager: each control of the object settings panel and of the
# colour and time-control panels that opens a dialog or a file dialog is
# clicked once (a button, or the entry of the popup a button opens), the
# dialog is closed by Escape; opened again, it is closed by OK (its OK
# button, or Return in a dialog of one field, a file chooser given a
# picture), and what OK keeps is there. After each closing, one click on a
# row's name opens that row's popup: the click goes where it points, the
# dialog does not come back and the click is not swallowed. Each click is
# made once.
# Usage: dialog-clicks.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-dialog-clicks

program_settings 1200 1000
tall_settings_panel
picture="$work/still.png"
convert -size 64x48 xc:orange "$picture"
# A figure's file is a drawing.
drawing="$work/star.svg"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><path d="M32 2 L40 24 L62 24 L44 38 L50 62 L32 48 L14 62 L20 38 L2 24 L24 24 Z" fill="#fff"/></svg>\n' > "$drawing"

# A figure whose zoom moves at random (a setting value behind the gear icon
# of its row) and whose X moves under time control (the clock icon opens
# the time-control panel), with a mask; on layer 1 an image with no file.
project="$work/dialogs.vpj2"
{ small_scene_head; cat; } > "$project" <<'PROJECT'
[0]
layer=0
frame=0,299
[0.0]
effect.name=図形
図形の種類=四角形
サイズ=60
色=ff4000
[0.1]
effect.name=標準描画
X=-200.00,200.00,直線移動(時間制御),0
拡大率=100.000,200.000,ランダム移動,0
[0.2]
effect.name=マスク
[1]
layer=1
frame=0,299
[1.0]
effect.name=画像ファイル
ファイル=
[1.1]
effect.name=標準描画
PROJECT

start_settings_program
main=$window

# The program's shown window named as the pattern, other than the main one.
dialog=""
find_dialog_named() {
  dialog=""
  find_named "$1" "$main" || return 1
  dialog=$found_window
}
popup=""
menu_open() { list_menus; [ ${#open_menus[@]} -gt 0 ]; }
# The first open menu other than $top; false when there is none.
other_menu() {
  local w
  list_menus
  for w in "${open_menus[@]}"; do [ "$w" != "$top" ] && { echo "$w"; return 0; }; done
  return 1
}
no_menu() { ! menu_open; }
# Clicks the logged place with the button at X/16 across and Y/16 down (the
# pointer first moved there, so that what is under it knows it hovers).
# Usage: click_place BUTTON PLACE X Y
click_place() {
  local x y w h px py
  read -r x y w h <<<"$(place "$2")"
  [ -n "$h" ] || fail "the panel never showed $2: $(log | tail -3)"
  px=$((x + w * $3 / 16)) py=$((y + h * $4 / 16))
  xdotool mousemove --sync "$px" "$py"
  xdotool mousemove --sync "$px" $((py + 1)) click "$1"
}
# Clicks an entry of a popup (by default the newest): "first", "last", or
# the entry after ITEMS entries and SEPARATORS separators (entries 28 pixels
# high, a separator one, four pixels above the first).
# Usage: click_entry first|last|ITEMS SEPARATORS
entry_window=""
click_entry() {
  local px py ph ey
  if [ -n "$entry_window" ]; then
    popup=$entry_window
  else
    list_menus
    popup=${open_menus[@]: -1}
  fi
  [ -n "$popup" ] || return 0
  window_geometry "$popup" || return 0
  px=$X py=$Y ph=$HEIGHT
  case $1 in
    first) ey=$((py + 18)) ;;
    last) ey=$((py + ph - 18)) ;;
    *) ey=$((py + 18 + 28 * $1 + $2)) ;;
  esac
  xdotool mousemove --sync $((px + 40)) "$ey"
  xdotool mousemove --sync $((px + 41)) "$ey" click 1
}

# Ways to a dialog; each makes its last click once, and the dialog ($title)
# must show.
_dialog_shown() { find_dialog_named "$title"; }
# One left click on the middle of the logged place.
by_click() { shows_after _dialog_shown click_place 1 "$1" 8 8 || fail "$name: one click opened no dialog: $(log | tail -5)"; }
# A click with the button at X/16, Y/16 of the place opens a popup; one
# click on its entry (as click_entry takes it) opens the dialog.
# Usage: by_entry BUTTON PLACE X Y ENTRY...
by_entry() {
  local button=$1 what=$2 x=$3 y=$4
  shift 4
  shows_after menu_open click_place "$button" "$what" "$x" "$y" || fail "$name: the click on $what opened no popup"
  shows_after _dialog_shown click_entry "$@" || fail "$name: one click on the entry opened no dialog: $(log | tail -5)"
}
# As by_entry, the dialog's entry the first of the submenu that a click on
# the popup's first entry opens.
by_submenu() {
  local top
  shows_after menu_open click_place "$1" "$2" "$3" "$4" || fail "$name: the click on $2 opened no popup"
  top=$(menu_windows)
  top=${top%%$'\n'*}
  _submenu_open() { other_menu >/dev/null; }
  entry_window=$top
  shows_after _submenu_open click_entry first || fail "$name: a click on the popup's first entry opened no submenu"
  entry_window=$(other_menu || true)
  shows_after _dialog_shown click_entry first || fail "$name: one click on the submenu's entry opened no dialog: $(log | tail -5)"
  entry_window=""
}

# Closing: Escape; or OK after the text is typed into the first field
# (over what it held): the OK button when the dialog has ITEMS fields and
# so one (its rows a line high, 6 apart, 12 and 18 pixels of margin), else
# Return (a dialog of one field); a file chooser is given the text (by
# default the picture) as its location and Return.
close_escape() { xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape 2>/dev/null || true; }
ok_items=0 ok_text=""
close_ok() {
  xdotool windowactivate --sync "$dialog" 2>/dev/null || return 0
  local l shown_name=""
  list_windows || true
  for l in "${shown_list[@]}"; do [ "${l%% *}" = "$dialog" ] && { read -r _ _ _ _ _ _ shown_name <<<"$l"; break; }; done
  if [ "$shown_name" = Open ]; then
    xdotool key --clearmodifiers ctrl+l
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "${ok_text:-$picture}"
    xdotool key --clearmodifiers Return
    return 0
  fi
  if [ -n "$ok_text" ]; then
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "$ok_text"
  fi
  if [ "$ok_items" -eq 0 ]; then
    xdotool key --clearmodifiers Return
    return 0
  fi
  local WIDTH HEIGHT X Y line
  window_geometry "$dialog" || fail "$name: the dialog went before its OK was clicked"
  line=$(((HEIGHT - 30 - 6 * ok_items) / (ok_items + 1)))
  [ "$line" -gt 8 ] || fail "$name: a dialog of $ok_items fields $WIDTH x $HEIGHT has no room for an OK button"
  xdotool mousemove --window "$dialog" --sync $((WIDTH - 12 - 2 * line)) $((HEIGHT - 12 - line / 2)) click 1
}

# After a dialog has closed: one click on a row's name opens its popup, and
# no dialog; Escape closes the popup.
click_after() {
  shows_after menu_open click_place 1 "number row \[Z\] name" 8 8 || fail "$name: the click after the dialog opened no popup:$(visible_list)"
  _dialog_shown && fail "$name: the click after the dialog opened the dialog again"
  _escape() { xdotool key Escape; }
  shows_after no_menu _escape || fail "$name: the popup stayed open"
}

# A file under the data folder named NAME.* (what OK saved).
kept_file() { [ -n "$(find "$data" -name "$1.*" -print -quit)" ]; }
# Some file under the data folder other than the log holds the text.
kept_text() { grep -rqF --exclude-dir=Log "$1" "$data"; }

# The cases, one a line: a name | the way to the dialog (a command) | the
# dialog's name (a pattern) | its fields when it has an OK button, else 0 |
# the text typed before OK (or nothing) | what OK keeps (a command, or
# true).
run_cases() {
  local way check
  while IFS='|' read -r -u 3 name way title ok_items ok_text check; do
    eval "$way"
    _closed() { ! _dialog_shown; }
    shows_after _closed close_escape || fail "$name: Escape left the dialog open"
    click_after
    eval "$way"
    shows_after _closed close_ok || fail "$name: OK left the dialog open"
    until_eval "$check" || fail "$name: OK kept nothing ($check)"
    click_after
    echo "ok: $name"
  done 3<<<"$1"
}

# The image on layer 1, the object list's second row: its file row.
choose_image() {
  local ox oy ow oh
  read -r ox oy ow oh <<<"$(place "object list rows")"
  xdotool mousemove --sync $((ox + ow / 3)) $((oy + oh + oh / 2)) click 1
}
image_shown() { [ -n "$(place "file row \[ファイル\] button")" ]; }
shows_after image_shown choose_image || fail "choosing the image showed no file row: $(log | tail -5)"
run_cases "the file row's button|by_click \"file row \[ファイル\] button\"|^Open\$|0||true"
save "after the image's file"
[ "$(saved 1.0 ファイル)" = "$picture" ] || fail "the file row holds '$(saved 1.0 ファイル)', not $picture"

# The figure, the list's first row: its settings panel.
choose_object "figure row \[図形の種類\] button"
until_eval 'test -n "$(place "mask row \[マスクの種類\] name")"' || fail "the panel showed no mask row"
run_cases "the gear icon of a number row|by_click \"number row \[拡大率\] movement icon\"|^ランダム移動\$|0|7|true
the setting entry of a number row's popup|by_entry 1 \"number row \[拡大率\] name\" 8 8 last|^ランダム移動\$|0|9|true
the figure row's button|by_click \"figure row \[図形の種類\] button\"|^Open\$|0|$drawing|true
the mask row's file entry|by_entry 1 \"mask row \[マスクの種類\] name\" 8 8 first|^Open\$|0||true
the alias entry of the figure's block menu|by_entry 3 \"block \[図形\] header\" 5 8 6 3|^エイリアスを作成 - |2|dcfigure|kept_file dcfigure
the alias entry of the mask's block menu|by_entry 3 \"block \[マスク\] header\" 5 8 4 2|^エイリアスを作成 - |2|dcmask|kept_file dcmask"
save "after the figure's dialogs"
[ "$(saved 0.1 拡大率)" != "100.000,200.000,ランダム移動,0" ] || fail "OK in the movement's dialog kept no setting: $(saved 0.1 拡大率)"
[[ "$(saved 0.0 図形の種類)" == *"$drawing"* ]] || fail "the figure row holds '$(saved 0.0 図形の種類)', not $drawing"
[[ "$(saved 0.2 マスクの種類)" == *"$picture"* ]] || fail "the mask row holds '$(saved 0.2 マスクの種類)', not $picture"

# The colour panel, opened from the figure's colour row.
click_shows "colour row \[色\] window button" "colour circle" || fail "the colour panel did not open: $(log | tail -5)"
run_cases "the new palette entry of the palette button's popup|by_entry 1 \"colour palette button\" 8 8 last|^パレットを作成 - |0|dcpalette|kept_file dcpalette
the preset name entry of a swatch's popup|by_entry 3 \"colour palette\" 1 1 3 2|^プリセット名を設定 - |2|dcpreset|kept_text dcpreset
the circle angle entry of the colour panel's options|by_submenu 3 \"colour header\" 5 8|^カラーサークルの基準角度\$|0|90|true"

# The time-control panel, opened from the figure's X row.
click_shows "number row \[X\] movement icon" "time curve plot" || fail "the time-control panel did not open: $(log | tail -5)"
run_cases "the new preset entry of the time panel's preset button|by_entry 1 \"time preset button\" 8 8 last|^プリセットを作成 - |2|dccurve|kept_file dccurve"
echo "dialog clicks: 1 passed, 0 failed"
