#!/usr/bin/env bash
# An in-process input plug-in whose open never returns, in the real program on
# its own Xvfb screen: the preview's render thread sits in the plug-in, and a
# close of the window still ends the program (code 0) after the bounded wait,
# with the resume file and the settings written and the plug-in named in the
# log.
# Usage: plugin-hang-exit.sh PROGRAM PLUGIN   (run under xvfb-run -a)
set -euo pipefail
program=$(realpath "$1")
plugin=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-plugin-hang

program_settings 640 480
printf '[Edit]\r\nEditResume=1\r\n' >> "$data/velmo2.ini"
mkdir -p "$data/Plugin"
cp "$plugin" "$data/Plugin/HangIn.vin2"
: > "$work/movie.vraw"
project="$work/project.vpj2"
{ small_scene_head; cat; } > "$project" <<PROJECT
[0]
layer=0
frame=0,29
[0.0]
effect.name=動画ファイル
再生位置=0.000,0.000,再生範囲,0
再生速度=100.00
ファイル=$work/movie.vraw
ループ再生=0
音声付き=0
[0.1]
effect.name=標準描画
PROJECT

start_window_manager || fail "the window manager did not start"
log_has() { grep -qF -- "$1" "$data"/Log/* 2>/dev/null; }
cd "$work"
export VELMO_EXAMPLE_FAULT=hang-open
main_window_name="^Velmo Kirta2"
start_program project.vpj2
until_true log_has "load project file : " || fail "the project was not loaded"
until_true log_has "open media file [$work/movie.vraw]" || fail "the movie was never opened"

# The close as a window manager sends it; the program must end on its own.
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
close_request() { wmctrl -i -c "$window"; }
shows_after ended close_request || fail "still running after the close: $(tail -5 "$data"/Log/*)"
wait_program_end
log_has "plug-in did not return: Raw Example Reader (HangIn.vin2) [$work/movie.vraw] table.func_open" ||
  fail "the log does not name the plug-in: $(grep -F 'App::shutdown' "$data"/Log/* || true)"
[ -f "$data/resume.vpj2" ] || fail "no resume file"
grep -qF "ファイル=$work/movie.vraw" "$data/resume.vpj2" || fail "the resume file lacks the project"
tr -d '\r' < "$data/velmo2.ini" | grep -x 'EditResume=1' >/dev/null || fail "the settings were not written"
tr -d '\r' < "$data/velmo2.ini" | grep -x 'HistoryFileMax=10' >/dev/null || fail "the settings lack the edit group: $(cat "$data/velmo2.ini")"
grep -qF "project.vpj2" "$data/history.ini" || fail "the recent list was not written"
[ ! -e "$data/running.pid" ] || fail "the run was not recorded as ended"
echo "plugin hang exit: 1 passed, 0 failed"
