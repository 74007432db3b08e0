#!/usr/bin/env bash
# The scene list and the media explorer of the real program on its own Xvfb
# screen with a window manager: the scene list's menu makes a second scene,
# the row's menu renames it (the name typed into the name dialog), clicks on
# the rows switch to it and back; a picture made for the test, dragged from
# the explorer onto the timeline, becomes an image object on the row it was
# dropped on, as the log of the edit shows.
# Usage: explorer-scenes.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-explorer

program_settings 1100 760
media="$work/media"
mkdir -p "$media"
ffmpeg -v error -f lavfi -i "color=c=blue:s=64x48" -frames:v 1 "$media/still.png"
printf '[Window.explorer:1]\r\nFolderPath=%s\r\n' "$media" >> "$data/velmo2.ini"

# Three pixels a frame; one object on layer 0.
project="$work/explorer.vpj2"
{
  printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n' "$project"
  printf '[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\n'
  printf 'audio.rate=48000\r\ncursor.frame=0\r\ndisplay.frame=0\r\ndisplay.layer=0\r\ndisplay.zoom=30000\r\n'
  printf '[0]\r\nlayer=0\r\nframe=0,29\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n'
} > "$project"

start_window_manager || fail "the window manager did not start"
window=""
"$program" "$project" >"$work/out.txt" 2>&1 &
app_pid=$!
until_true find_window '^(Velmo Kirta2|explorer\.vpj2)' || fail "the main window did not appear: $(cat "$work/out.txt")"

log() { cat "$data"/Log/* 2>/dev/null || true; }
logged() { log | grep -F "$1" >/dev/null; }
until_true logged "load project file" || fail "the project was not opened: $(log | tail -5)"
# How many windows of the program are visible: the main window and its
# helpers, and each open popup, tip or dialog on top of those.
more_than() { [ "$(shown_count)" -gt "$1" ]; }
back_to() { [ "$(shown_count)" -eq "$1" ]; }
# The newest "<what> at X,Y WxH" line: the first row's corner, the width and a row's height.
place=""
placed() { place=$(log | grep -o "$1 at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1); [ -n "$place" ]; }
# Sets X Y W H from the newest place of $1.
read_place() {
  until_true placed "$1" || fail "no '$1' line: $(log | tail -5)"
  local r=${place##* at }
  X=${r%%,*}; r=${r#*,}; Y=${r%% *}; r=${r#* }; W=${r%%x*}; H=${r#*x}
}
# Away from every row, over the empty lower part of the object list (the
# right column): a move inside the panels also takes down a tip left by a row.
rest() {
  local X Y WIDTH HEIGHT
  window_geometry "$window" || return 0
  xdotool mousemove --sync $((X + WIDTH - 30)) $((Y + HEIGHT - 80)) mousemove --sync $((X + WIDTH - 28)) $((Y + HEIGHT - 80))
}
xdotool windowactivate --sync "$window"
base=$(shown_count)

dialog=""
find_dialog() { find_named "^$1\$"; dialog=$found_window; [ -n "$dialog" ]; }
dialog_gone() { ! find_dialog "$1"; }
# A way through a menu of the scene list, once the menus of a step before
# have gone, from where the rows were last placed. The step's arguments:
# the point in the scene list's rows (across: the width divided by this;
# down: in half rows) and the keys.
menu_way() {  # width divisor, half rows down, keys...
  local across=$1 down=$2
  shift 2
  wait_menus_closed
  read_place "scene list rows"
  xdotool mousemove --sync $((X + W / across)) $((Y + H * down / 2)) click 3
  until_true more_than "$base" || return 0
  xdotool key "$@"
}

# 1. A new scene from the scene list's own menu, below its rows: its first
# entry "シーンを新規作成" opens the scene dialog, whose OK makes the scene.
scene_dialog() { find_dialog "シーンを作成"; }
shows_after scene_dialog menu_way 2 6 Down Return || fail "no scene dialog: $(log | tail -5)"
# Four rows and the button row; OK sits at the bottom right, four lines wide.
press_ok() {
  local X Y WIDTH HEIGHT
  window_geometry "$dialog" || fail "the scene dialog went"
  line=$(( (HEIGHT - 54) / 5 ))
  xdotool windowactivate --sync "$dialog" mousemove --window "$dialog" --sync $((WIDTH - 12 - 2 * line)) $((HEIGHT - 12 - line / 2)) click 1
}
scene_made() { logged "set current scnene (create)"; }
shows_after scene_made press_ok || fail "no scene was made: $(log | tail -5)"
until_true dialog_gone "シーンを作成" || fail "the dialog stayed"
rest

# 2. The new row's menu: "シーン名を変更" (after "シーンを新規作成" and
# "シーンを削除") opens the one-field name dialog; the typed name and Enter rename it.
name_dialog() { find_dialog "シーン名を変更"; }
shows_after name_dialog menu_way 3 3 Down Down Down Return || fail "no name dialog: $(log | tail -5)"
# The name typed over what the field holds.
rename() {
  xdotool windowactivate --sync "$dialog" key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 30 "Second"
  xdotool key --clearmodifiers Return
}
renamed() { logged "update scnene name [Second](1)"; }
shows_after renamed rename || fail "the scene was not renamed: $(log | tail -5)"
until_true dialog_gone "シーン名を変更" || fail "the name dialog stayed"
rest

# 3. A click on each row makes its scene current: each click adds its line to the log.
times() { log | grep -cF "$1" || true; }
more_lines() { [ "$(times "$1")" -gt "$2" ]; }
click_row() {
  row_line=$2 row_before=$(times "$2")
  row_current() { more_lines "$row_line" "$row_before"; }
  click_once() {
    read_place "scene list rows"
    xdotool mousemove --sync $((X + W / 3)) $((Y + H * $1 + H / 2)) click 1
    rest
  }
  shows_after row_current click_once "$1" || fail "row $1 did not make its scene current: $(log | tail -5)"
}
click_row 0 "set current scnene [Root](0)"
click_row 1 "set current scnene [Second](1)"
click_row 0 "set current scnene [Root](0)"

# 4. The picture dragged from the explorer onto layer 2 at frame 40 of the
# timeline: an image object of it is made there. No tip is left from the scene rows once the pointer is away.
rest
until_true back_to "$base" || fail "a window of the program stayed open"
# The tip "レイヤーに追加" shows once the timeline takes the file.
tip_shown() { more_than "$base"; }
# The drag, from where the entries and rows were last placed.
drag_picture() {
  read_place "explorer 1 entries"
  ex=$((X + 40)); ey=$((Y + H / 2))
  read_place "timeline rows"
  tl=$(log | grep -o "timeline rows at [0-9]*,[0-9]* [0-9]*x[0-9]*, [0-9]* high" | tail -1)
  read -r _ _ _ tplace _ tlh _ <<<"$tl"
  TX=${tplace%%,*}; TY=${tplace#*,}
  tx=$((TX + 40 * 3 + 1)); ty=$((TY + 2 * tlh + tlh / 2 + 3))
  xdotool mousemove --sync "$ex" "$ey"
  xdotool mousedown 1
  xdotool mousemove $((ex + 6)) "$ey" mousemove $((ex + 14)) $((ey + 2))
  # One move onto the layer, and the pointer then rests there as the tip is waited for.
  xdotool mousemove "$tx" "$ty"
  until_true tip_shown || { xdotool mouseup 1; fail "the timeline did not take the dragged file: $(log | tail -5)"; }
  xdotool mouseup 1
}
dropped() { logged "create object [画像ファイル] layer=2 frame=40"; }
shows_after dropped drag_picture || fail "no object from the dropped file: $(log | grep -E "create|ERROR" | tail -5)"
echo "explorer and scenes: 1 passed, 0 failed"
