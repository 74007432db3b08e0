#!/usr/bin/env bash
# An in-process input plug-in whose read of frame 1 never returns, in the real
# program on its own Xvfb screen. The read is given up: the user is told once
# in a box naming the plug-in and the file, the preview goes on following the
# cursor (the movie drawn as missing), an AVI export of the project without
# the movie ends complete, and the close ends the program without waiting for
# the thread left in the plug-in.
# Usage: plugin-hang-read.sh PROGRAM PLUGIN   (run under xvfb-run -a)
set -euo pipefail
program=$(realpath "$1")
plugin=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-plugin-hang-read
source "$(dirname "${BASH_SOURCE[0]}")/../support/timeline-test.sh"

timeline_settings 800 600
mkdir -p "$data/Plugin"
cp "$plugin" "$data/Plugin/HangIn.vin2"
# A raw movie of 4 frames of 64 x 48 (tests/plugin/external/data/RawFormat.h), no sound.
python3 - "$work/movie.vraw" <<'PY'
import struct, sys
w, h, frames = 64, 48, 4
row = (w * 24 + 31) // 32 * 4
with open(sys.argv[1], "wb") as f:
    f.write(b"VRAW" + struct.pack("<9I", w, h, 24, frames, 30, 1, 48000, 0, 0))
    f.write(bytes(range(256)) * (row * h * frames // 256) + bytes(row * h * frames % 256))
PY
project="$work/project.vpj2"
{ project_head; cat; } > "$project" <<PROJECT
[0]
layer=0
frame=0,29
[0.0]
effect.name=動画ファイル
ファイル=$work/movie.vraw
[0.1]
effect.name=標準描画
[1]
layer=1
frame=0,29
[1.0]
effect.name=図形
[1.1]
effect.name=標準描画
PROJECT
export VELMO_EXAMPLE_FAULT=hang
cd "$work"
start_on_timeline
main=$window
logged() { [ "$(log | grep -cF -- "$1")" -ge "$2" ]; }
shown() { logged "frame $1 shown at" 1; }
until_true shown 0 || fail "frame 0 was never shown: $(log | tail -5)"

# The cursor to frame 1, whose read never returns: the read is given up and
# the frame shown without the movie.
right() { xdotool windowactivate --sync "$main" key --clearmodifiers Right 2>/dev/null || true; }
frame1() { shown 1; }
shows_after frame1 right || fail "frame 1 was never shown: $(log | grep -F 'did not return' || log | tail -5)"
logged "plug-in did not return within 10 s, given up: Raw Example Reader (HangIn.vin2) [$work/movie.vraw] table.func_read_video" 1 ||
  fail "the give-up is not logged: $(log | grep -F 'did not return' || true)"

# Told once, in a box naming the plug-in and the file; Return closes it.
until_true windows_shown 2 || fail "no box told of the plug-in:$(visible_list)"
told() { log | grep -A12 -F "show error dialog." | grep -F "Raw Example Reader (HangIn.vin2) [$work/movie.vraw] table.func_read_video" | grep -c . || true; }
[ "$(told)" -eq 1 ] || fail "the box does not name the plug-in and the file: $(log | grep -A12 -F 'show error dialog.')"
box=$(others)
box_gone() { windows_shown 1; }
press_return() { xdotool windowactivate --sync "$box" key Return 2>/dev/null || true; }
shows_after box_gone press_return || fail "the box did not close"

# The preview goes on following the cursor, and nothing is told again.
frame3() { shown 3; }
right_twice() { right; right; }
shows_after frame3 right_twice || fail "the preview stopped following the cursor: $(log | grep -F 'shown at' | tail -3)"
[ "$(told)" -eq 1 ] || fail "the plug-in was told more than once"
windows_shown 1 || fail "another box came:$(visible_list)"

# The movie's object deleted (a click on it, Delete) and saved: an AVI export
# of the project without the movie ends complete.
click_movie() { xdotool mousemove "$(fx 10)" "$(ly 0)" click 1; }
delete_movie() {
  click_movie
  xdotool key --clearmodifiers Delete
  save
}
movie_gone() { [ -f "$project" ] && ! grep -qF "動画ファイル" "$project"; }
shows_after movie_gone delete_movie || fail "the movie's object was not deleted"
find_chooser() {
  find_named '^AVIファイル出力$'
  chooser=$found_window
  [ -n "$chooser" ]
}
shows_after find_chooser export_way || fail "no save dialog for the AVI export"
exported() { logged "export file complete" 1 || logged "export file incomplete" 1 || logged "export file failed" 1; }
shows_after exported type_in_chooser "$chooser" "later.avi" || fail "the export did not end: $(log | tail -5)"
logged "export file complete" 1 || fail "the later export did not end complete: $(log | grep -F 'export file' | tail -3)"
[ "$(head -c 4 "$work/later.avi")" = RIFF ] || fail "the written file is no AVI"

# The close ends the program at once: no wait for the thread in the plug-in.
until_true windows_shown 1 || fail "a window stayed open:$(visible_list)"
close_through_window_manager "$main"
log | grep -F "did not end within" >/dev/null && fail "the close waited for a thread: $(log | grep -F 'App::shutdown')"
log | grep -F "exit without teardown" >/dev/null && fail "the close ended without teardown: $(log | grep -F 'App::shutdown')"
echo "plugin hang read: 1 passed, 0 failed"
