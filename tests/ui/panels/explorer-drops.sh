#!/usr/bin/env bash
# Files dragged from the media explorer onto the timeline one after another,
# as fast as a user does it, in the real program on its own Xvfb screen with a
# window manager: a video, then a picture while the video is still being
# opened, then a sound. Every drop that reaches a layer makes its object on the
# layer it was dropped on, as the log of the edit shows. A file no input
# plug-in reads, dragged so, is told: the box says where the plug-ins'
# extensions are set, and nothing is added. Then the picture
# dragged out of the window onto another program's window (the drag probe's
# drop target) reaches that program.
# Usage: explorer-drops.sh PROGRAM PROBE   (run on a screen of its own)
set -euo pipefail
program=$1
probe=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-drops

program_settings 1100 760
media="$work/media"
mkdir -p "$media"
# The explorer lists them by name: the video first, the picture, the sound.
ffmpeg -v error -f lavfi -i "testsrc=s=1280x720:r=30" -t 4 -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
  "$media/1-clip.mp4"
ffmpeg -v error -f lavfi -i "color=c=blue:s=64x48" -frames:v 1 "$media/2-still.png"
ffmpeg -v error -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 2 "$media/3-tone.wav"
printf 'notes\n' > "$media/4-notes.xyz"
printf '[Window.explorer:1]\r\nFolderPath=%s\r\n' "$media" >> "$data/velmo2.ini"

# Three pixels a frame, nothing on the layers.
project="$work/drops.vpj2"
{
  printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n' "$project"
  printf '[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\n'
  printf 'audio.rate=48000\r\ncursor.frame=0\r\ndisplay.frame=0\r\ndisplay.layer=0\r\ndisplay.zoom=30000\r\n'
} > "$project"

start_window_manager || fail "the window manager did not start"
main_window_name='^(Velmo Kirta2|drops\.vpj2)'
start_program "$project"

log() { cat "$data"/Log/* 2>/dev/null || true; }
logged() { log | grep -F "$1" >/dev/null; }
until_true logged "load project file" || fail "the project was not opened: $(log | tail -5)"
place=""
placed() { place=$(log | grep -o "$1 at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1); [ -n "$place" ]; }
# Sets X Y W H from the newest place of $1.
read_place() {
  until_true placed "$1" || fail "no '$1' line: $(log | tail -5)"
  local r=${place##* at }
  X=${r%%,*}; r=${r#*,}; Y=${r%% *}; r=${r#* }; W=${r%%x*}; H=${r#*x}
}
xdotool windowactivate --sync "$window"
until_true placed "explorer 1 entries" || fail "the explorer never showed its entries: $(log | tail -5)"
read_place "explorer 1 entries"
EX=$X EY=$Y EH=$H
until_true placed "timeline rows" || fail "the timeline never showed its rows: $(log | tail -5)"
rows=$(log | grep -o "timeline rows at [0-9]*,[0-9]* [0-9]*x[0-9]*, [0-9]* high" | tail -1)
read -r _ _ _ tplace _ LH _ <<<"$rows"
TX=${tplace%%,*} TY=${tplace#*,}

# Entry N of the explorer dragged onto layer N at frame 30 (three pixels a
# frame) and released there. The drags follow one another without waiting for
# anything but the press to start a drag: the program is still opening the
# file of the drag before when the next one starts.
drag_entry() {
  local n=$1 ex ey tx ty
  ex=$((EX + 40)) ey=$((EY + EH * n + EH / 2))
  tx=$((TX + 30 * 3 + 1)) ty=$((TY + n * LH + LH / 2 + 3))
  xdotool mousemove --sync "$ex" "$ey" mousedown 1
  xdotool mousemove $((ex + 6)) "$ey" mousemove $((ex + 14)) $((ey + 2))
  xdotool mousemove $((tx - 20)) "$ty" mousemove $((tx - 10)) "$ty" mousemove "$tx" "$ty" mousemove "$tx" $((ty + 1))
  xdotool mouseup 1
}
mark=$(inputs_received)
drag_entry 0
drag_entry 1
drag_entry 2

# Each drop makes its object on its own layer, or says why not.
made() { logged "create object [$1] layer=$2 frame=30"; }
all_made() { made 動画ファイル 0 && made 画像ファイル 1 && made 音声ファイル 2; }
if ! until_true all_made; then
  [ "$(inputs_received)" -gt "$mark" ] || fail "the program received none of the drags"
  fail "not every drop made its object: $(log | grep -E "create object|input: |ERROR|WARN" | tail -30)"
fi

# The file no plug-in reads, dragged onto layer 3: the box over the main
# window says so and where the extensions are set; Return closes it.
told() { log | grep -A2 -F "show error dialog." | grep -F "「入力プラグインの設定」" >/dev/null; }
drag_unread() { drag_entry 3; }
base=$(shown_count)
shows_after told drag_unread || fail "the drop of an unread file said nothing: $(log | grep -E "create object|ERROR|error" | tail -5)"
box_key() {
  find_other "$window" || fail "no box besides the main window:$(visible_list)"
  xdotool windowactivate --sync "$other_window" key --clearmodifiers Return
}
box_open() { [ "$(shown_count)" -gt "$base" ]; }
box_closed() { ! box_open; }
until_true box_open || fail "no box shown:$(visible_list)"
shows_after box_closed box_key || fail "the box did not close:$(visible_list)"
! logged "layer=3 frame=30" || fail "an object was made of the unread file"

# The picture dragged out of the window, below it, onto another program's
# window: released once that program has said it takes the drag.
"$probe" target >"$work/target.txt" 2>&1 &
pids+=("$!")
target_ready() { grep -q ready "$work/target.txt"; }
until_true target_ready || fail "the drop target did not start: $(cat "$work/target.txt")"
target=""
find_target() { find_named '^drop-target$' "" -; target=$found_window; [ -n "$target" ]; }
until_true find_target || fail "no drop target window"
xdotool windowmove --sync "$target" 700 840
ex=$((EX + 40)) ey=$((EY + EH + EH / 2))
xdotool mousemove --sync "$ex" "$ey" mousedown 1
xdotool mousemove $((ex + 6)) "$ey" mousemove $((ex + 14)) $((ey + 2))
# One move out onto the other program, and the pointer then rests there: the
# drag reaches it without another move.
xdotool mousemove 850 920
target_entered() { grep -q '^enter files 1 at ' "$work/target.txt"; }
until_true target_entered || { xdotool mouseup 1; fail "the other program never saw the drag: $(cat "$work/target.txt")"; }
xdotool mouseup 1
out_dropped() { grep -qF "[$media/2-still.png]" "$work/target.txt"; }
until_true out_dropped || fail "the other program was not given the picture: $(cat "$work/target.txt")"
echo "explorer drops: 3 passed, 0 failed"
