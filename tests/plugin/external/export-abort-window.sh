#!/usr/bin/env bash
# The export's abort question answered after the export ended, in the real
# program on its own Xvfb screen: an AVI export from the File menu of a movie
# whose frame 1 an in-process reader holds at a gate; Escape asks
# "ファイル出力を中断しますか？", the gate opens with the question up and the
# export ends complete; OK pressed then changes nothing: the program goes on
# (its File menu opens), the file stays whole, and the close ends it with 0.
# Usage: export-abort-window.sh PROGRAM PLUGIN   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
plugin=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-export-abort

program_settings 640 480
mkdir -p "$data/Plugin"
cp "$plugin" "$data/Plugin/GateIn.vin2"
# A raw movie of 4 frames of 64 x 48 (data/RawFormat.h), no sound.
python3 - "$work/movie.vraw" <<'PY'
import struct, sys
w, h, frames = 64, 48, 4
row = (w * 24 + 31) // 32 * 4
with open(sys.argv[1], "wb") as f:
    f.write(b"VRAW" + struct.pack("<9I", w, h, 24, frames, 30, 1, 48000, 0, 0))
    f.write(bytes(row * h * frames))
PY
{ small_scene_head; cat; } > "$work/project.vpj2" <<PROJECT
[0]
layer=0
frame=0,3
[0.0]
effect.name=動画ファイル
ファイル=$work/movie.vraw
[0.1]
effect.name=標準描画
PROJECT
export VELMO_EXAMPLE_FAULT=gate VELMO_EXAMPLE_GATE="$work/gate"

start_window_manager || fail "the window manager did not start"
log_has() { grep -qF -- "$1" "$data"/Log/* 2>/dev/null; }
cd "$work"
main_window_name='^(Velmo Kirta2|project\.vpj2)$'
start_program "$work/project.vpj2"
main=$window
until_true log_has "load project file : " || fail "the project was not loaded"

# The export way to the first writer (AVI): the save dialog titled
# "AVIファイル出力".
find_chooser() {
  find_named '^AVIファイル出力$'
  chooser=$found_window
  [ -n "$chooser" ]
}
shows_after find_chooser export_way || fail "no save dialog for the AVI export"
xdotool windowactivate --sync "$chooser"
window_geometry "$chooser" || fail "the save dialog went"
xdotool mousemove --window "$chooser" --sync $((WIDTH / 2)) 24 click 1
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 20 "late.avi"
chooser_gone() { ! window_shown "$chooser"; }
press_save() { xdotool windowactivate --sync "$chooser" key --clearmodifiers Return 2>/dev/null || true; }
shows_after chooser_gone press_save || fail "the save dialog stayed open"
reached() { [ -e "$work/gate.reached" ]; }
until_true reached || fail "the export never came to frame 1: $(tail -5 "$data"/Log/*)"

# Escape asks the question.
asked() { count_others 1; }
press_escape() { xdotool windowactivate --sync "$main" key Escape 2>/dev/null || true; }
shows_after asked press_escape || fail "Escape asked nothing"
box=$(others)
touch "$work/gate"
until_true log_has "export file complete" || fail "the export did not end: $(tail -5 "$data"/Log/*)"
# OK (the box's default button) after the end.
box_gone() { ! kill -0 "$app_pid" 2>/dev/null || count_others 0; }
press_ok() { xdotool windowactivate --sync "$box" key Return 2>/dev/null || true; }
shows_after box_gone press_ok || fail "the question stayed up"
kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" || true; fail "the program ended at the answer: $(tail -3 "$work/out.txt")"; }

# The program goes on: its File menu opens, and the close ends it with 0.
file_menu() { xdotool windowactivate --sync "$main" mousemove --window "$main" 20 10 click 1 2>/dev/null || true; }
menu_open() { count_others 1; }
shows_after menu_open file_menu || fail "the File menu did not open after the answer"
shows_after no_menus xdotool key Escape || fail "Escape did not close the File menu:$(visible_list)"
log_has "export file cancel" && fail "the late answer stopped the export"
[ "$(head -c 4 "$work/late.avi")" = RIFF ] || fail "the written file is no AVI"
close_through_window_manager "$main"
echo "export abort window: 1 passed, 0 failed"
