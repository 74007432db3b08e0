#!/usr/bin/env bash
# Drives the program's main window on its own Xvfb screen with a window
# manager: caption, icon and stored placement, the style's colours against a
# reference picture, the size limit, the placement kept through maximising,
# restoring and minimising, and a clean exit when the window is closed; a
# window with its panels shown, minimised and restored, shows what it showed
# before and takes the next click.
# Usage: main-window.sh PROGRAM REFERENCE.png   (run on a screen of its own)
set -euo pipefail
program=$1
reference=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-window

program_settings 640 480
# The picture is the bare window: its panels stay hidden.
printf '[Window.edit]\r\nhide=1\r\n[Window.scene.list]\r\nhide=1\r\n[Window.object.list]\r\nhide=1\r\n[Window.setting]\r\nhide=1\r\n[Window.explorer:1]\r\nhide=1\r\n' >> "$data/velmo2.ini"
# The user's style changes the background colour; its empty footer texts keep the footer bare.
printf '[Color]\nBackground=3366cc\n[Format]\nFooterLeft=\nFooterRight=\n' > "$data/style.conf"

start_window_manager || fail "the window manager did not start"

# Client geometry "x y w h" of the main window.
geometry() { window_geometry "$window" && echo "$ABS_X $ABS_Y $WIDTH $HEIGHT"; }
state_has() { ask atoms "$window" _NET_WM_STATE && [[ "${query_answer[0]}" == *"$1"* ]]; }
state_lacks() { ! state_has "$1"; }
# Asks the window manager once to close the window (the polite close) and
# waits for the exit.
close_and_wait() {
  close_window() { wmctrl -i -c "$window"; }
  shows_after program_exited close_window || fail "the program did not end: $(tail -5 "$work/out.txt")"
  wait_program_end
}
ini_value() { tr -d '\r' < "$data/velmo2.ini" | awk -v key="$1" '/^\[/{s=$0} s=="[Window]" && index($0, key "=")==1 {print substr($0, length(key) + 2)}'; }

# First run: caption, icon, placement and colours.
start_program
read -r x y w h < <(geometry)
[ "$w" -eq 640 ] && [ "$h" -eq 480 ] || fail "stored size not used: $w x $h"
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ "$icon" == *"Icon (48 x 48)"* ]] || fail "no 48 x 48 icon on the window"
client_matches() {
  screen_shot "$w" "$h" "$x" "$y" "$work/client.png" &&
    ask differing screen "$reference" 4 && [ "${query_answer[0]}" -lt 200 ]
}
until_true client_matches || fail "the window does not show the reference picture"

# The window cannot shrink below 256 x 256. Each request to the window
# manager below is made once, and its effect waited for.
at_minimum() { read -r x y w h < <(geometry); [ "$w" -eq 256 ] && [ "$h" -eq 256 ]; }
shows_after at_minimum xdotool windowsize "$window" 100 100 || fail "shrunk to $(geometry)"

# Maximised at exit: zoom=1 and the normal size stays.
maximised() { state_has _NET_WM_STATE_MAXIMIZED_HORZ; }
shows_after maximised wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz || fail "not maximised"
close_and_wait
[ "$(ini_value zoom)" = 1 ] || fail "zoom not stored: $(cat "$data/velmo2.ini")"
[ "$(ini_value w)" = 256 ] && [ "$(ini_value h)" = 256 ] || fail "normal size lost: $(cat "$data/velmo2.ini")"
# The teardown ran: the edit service wrote its history back as it went.
log=$(cat "$data"/Log/*)
[[ "$log" == *"saveFile : $data/history.ini"* ]] || fail "no teardown in the log"

# Second run starts maximised; restoring and minimising keep the normal placement.
start_program
until_true state_has _NET_WM_STATE_MAXIMIZED_HORZ || fail "the stored maximised state was not used"
not_maximised() { state_lacks _NET_WM_STATE_MAXIMIZED_HORZ; }
shows_after not_maximised wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz || fail "not restored"
restored_normal() { read -r x y w h < <(geometry); [ "$w" -eq 256 ] && [ "$h" -eq 256 ]; }
until_true restored_normal || fail "restored to $(geometry)"
minimised() { state_has _NET_WM_STATE_HIDDEN; }
shows_after minimised xdotool windowminimize "$window" || fail "not minimised"
shown_again() { state_lacks _NET_WM_STATE_HIDDEN; }
shows_after shown_again wmctrl -i -a "$window" || fail "not shown again"
close_and_wait
[ "$(ini_value zoom)" = 0 ] || fail "zoom after restoring: $(cat "$data/velmo2.ini")"
[ "$(ini_value w)" = 256 ] && [ "$(ini_value h)" = 256 ] || fail "normal size after minimising: $(cat "$data/velmo2.ini")"

# Third run: the panels in their places on a project of 30 frames, the
# preview showing frame 0. Minimised and restored, the window shows the
# picture it showed before, and a click on the next-frame button of the
# playback bar shows frame 1.
program_settings 800 600
project="$work/restore.vpj2"
{ small_scene_head; printf '[0]\nlayer=0\nframe=0,29\n[0.0]\neffect.name=図形\nサイズ=60\n[0.1]\neffect.name=標準描画\n'; } > "$project"
log() { cat "$data"/Log/* 2>/dev/null || true; }
shown=""
frame_shown() { shown=$(log | grep -o "frame [0-9]* shown at" | tail -1); [ -n "$shown" ]; }
frame_is() { frame_shown && [ "$shown" = "frame $1 shown at" ]; }
main_window_name='^(Velmo Kirta2|restore\.vpj2)$'
start_program "$project"
until_true frame_is 0 || fail "frame 0 was never shown: $(log | tail -5)"
until_true buttons_placed || fail "the playback bar never showed its buttons"
until_true painted || fail "the main window did not draw its panels"
# The picture compared after the restore is taken once the window shows
# what the comparison is about: the menu bar drawn by the toolkit (its
# labels: more than two colours in its strip) and frame 0 in the preview
# (the white circle at the middle of the frame's place). The log names the
# frame's place when the frame is handed to the preview, before the window
# paints it, and a busy machine may leave the window still and half painted
# for longer than the settling takes.
whole_window_drawn() {
  local rect x y w h
  rect=$(log | grep -o "frame 0 shown at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1)
  [ -n "$rect" ] || return 1
  rect=${rect##* at }
  x=${rect%%,*} rect=${rect#*,}
  y=${rect%% *} rect=${rect#* }
  w=${rect%%x*} h=${rect#*x}
  ask grab dot root $((x + w / 2)) $((y + h / 2)) 1 1 && ask pixel dot 0 0 && [ "${query_answer[0]}" = "#FFFFFF" ] || return 1
  ask grab bar-window window "$window" && ask crop bar bar-window 0 0 200 20 && ask colours bar && [ "${query_answer[0]}" -gt 2 ]
}
until_true whole_window_drawn || fail "the main window never showed its menu bar and frame 0: $(log | grep -o 'frame 0 shown at.*' | tail -1)"
wait_settled "$work/before.png"
# Where the buttons are: the picture after the restore must show them there
# again. (Their place logged during the restore may be taken while the
# window manager still moves the window.)
buttons_placed || fail "the playback bar lost its buttons"
read -r _ _ _ place bsize apart _ <<<"$buttons"
bx=${place%%,*} by=${place#*,} bw=${bsize%x*} bh=${bsize#*x}
next_x=$((bx + 2 * apart + bw / 2)) next_y=$((by + ${bh%,} / 2))
shows_after minimised xdotool windowminimize "$window" || fail "not minimised"
shows_after shown_again wmctrl -i -a "$window" || fail "not shown again"
as_before() { shot "$work/after.png" && [ "$(differing "$work/after.png" "$work/before.png")" -eq 0 ]; }
until_true as_before || fail "restored, the window does not show what it showed: $(differing "$work/after.png" "$work/before.png") pixels differ"
next_frame() { xdotool mousemove "$next_x" "$next_y" click 1; }
frame_one() { frame_is 1; }
shows_after frame_one next_frame || fail "the click on the next-frame button after the restore did nothing: $(log | tail -5)"
close_and_wait
echo "main window: 1 passed, 0 failed"
