#!/usr/bin/env bash
# Scripts with their own shaders in the program's script folder, used by a
# project given on the command line: the preview shows the golden frame of
# the script tests (a pixel-shaded object, a compute-shaded one, a script
# filter's shader, and an object whose shader does not compile, drawn as
# nothing). The failing shader's compile error names the script's line; the
# shaders are compiled once, however many frames are drawn after the first.
# Usage: script-shaders.sh PROGRAM DATA_FOLDER GOLDEN.png   (run on a screen of its own)
set -euo pipefail
program=$1
source_data=$2
golden=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-script-shaders

program_settings 800 600
mkdir -p "$data/Script"
cp "$source_data"/shaders/*.obj2 "$source_data"/shaders/*.anm2 "$data/Script/"
cp "$source_data/shaders.vpj2" "$work/shaders.vpj2"

start_window_manager || fail "the window manager did not start"
main_window_name='^(Velmo Kirta2|shaders\.vpj2)$'
start_program "$work/shaders.vpj2"

log() { cat "$data"/Log/* 2>/dev/null; }
shown=""
frame_shown() {
  shown=$(log | grep -o "frame $1 shown at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1)
  [ -n "$shown" ]
}
# The screen's frame rectangle against the golden picture scaled to it.
matches() {
  local rect x y w h
  rect=${shown##* at }
  x=${rect%%,*}; rect=${rect#*,}; y=${rect%% *}; rect=${rect#* }; w=${rect%%x*}; h=${rect#*x}
  [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || return 1
  screen_shot "$w" "$h" "$x" "$y" "$work/shot.png" && like_golden screen "$golden"
}
shows() { frame_shown "$1" && matches; }
compiles() { log | grep -c "script shader compiled" || true; }

until_true frame_shown 0 || fail "no preview frame shown: $(cat "$work/out.txt")"
until_true shows 0 || fail "frame 0 differs from the golden frame (root mean squared difference ${query_answer[0]:-unknown} millionths, ${query_error:-})"

# One compile per block: tint, grid, invert and the failing one.
[ "$(compiles)" -eq 4 ] || fail "compiles after the first frame: $(log | grep 'script shader compiled')"
log | grep "script shader load faild \[broken\]" >/dev/null || fail "no load failure for the broken script: $(log | tail -20)"
log | grep "broken\.broken:5:" >/dev/null || fail "the compile error does not name the script's line: $(log | grep -A3 'load faild')"

# Later frames draw the same shaders without compiling them again.
# Forty turns at once, more than the frames: the turns past the last frame
# leave it there.
wheel_to_end() { xdotool mousemove --window "$window" 400 200 click --repeat 40 --delay 1 5; }
shows_last() { shows 29; }
shows_after shows_last wheel_to_end || fail "frame 29 not shown as the golden frame"
[ "$(compiles)" -eq 4 ] || fail "compiled again: $(log | grep 'script shader compiled')"
echo "script shaders: 1 passed, 0 failed"
