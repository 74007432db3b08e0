#!/usr/bin/env bash
# Adds objects on the timeline of the real program on its own Xvfb screen:
# a right-click on an empty row opens the object menu, whose "図形" entry puts
# a figure at the clicked frame and layer (saved, then taken back with
# Ctrl+Z); a PNG and an MP4 dragged from another program onto a row become
# an image object and a movie object on that row and the next, the movie as
# long as the file; a file no input plug-in reads, dragged so, is taken and
# told: the box says it is not supported and where the plug-ins' extensions
# are set, and nothing is added.
# Usage: timeline-adding.sh PROGRAM DRAG_PROBE   (run on a screen of its own)
set -euo pipefail
program=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-adding
source "$(dirname "${BASH_SOURCE[0]}")/../../support/timeline-test.sh"
timeline_settings 900 700

# Three pixels a frame; one object on layer 0.
project="$work/adding.vpj2"
{
  project_head
  printf '[0]\r\nlayer=0\r\nframe=10,39\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n'
} > "$project"
# A still picture and a 45-frame movie at the scene's rate.
ffmpeg -v error -f lavfi -i "color=c=red:s=64x48" -frames:v 1 "$work/still.png"
ffmpeg -v error -f lavfi -i "testsrc=s=64x48:r=30" -frames:v 45 -pix_fmt yuv420p "$work/clip.mp4"

start_on_timeline

# The objects of the saved project, "layer:frames:first effect" each, sorted.
objects() {
  tr -d '\r' < "$project" | awk '
    /^\[[0-9]+\]$/ { n = substr($0, 2, length($0) - 2); inobj = 1; next }
    /^\[[0-9]+\.0\]$/ { inobj = 0; e = substr($0, 2, length($0) - 4); ineff = 1; next }
    /^\[/ { inobj = 0; ineff = 0; next }
    inobj && /^layer=/ { l[n] = substr($0, 7) }
    inobj && /^frame=/ { f[n] = substr($0, 7) }
    ineff && /^effect.name=/ { name[e] = substr($0, 13) }
    END { for (k in l) print l[k] ":" f[k] ":" name[k] }' | sort | tr '\n' ' '
}
expect() {  # what, wanted, actual
  [ "$2" == "$3" ] || fail "$1: wanted [$2], saved [$3]; the log ends: $(log | grep -E "create|load object|Undo|ERROR" | tail -20)"
}
key() { xdotool windowactivate --sync "$window" key --clearmodifiers "$1"; }
# How many windows of the program are visible: the main window and its
# helpers, and each open popup or tip on top of those.
more_than() { [ "$(shown_count)" -gt "$1" ]; }
back_to() { [ "$(shown_count)" -eq "$1" ]; }

xdotool windowactivate --sync "$window"
save
base=$(shown_count)
expect "the project as opened" "0:10,39:図形 " "$(objects)"

# 1. A right-click on layer 2 at frame 100; "オブジェクトを追加", its fifth
# entry (after the movie, image, audio and text sources) is "図形".
add_figure() {
  wait_menus_closed
  xdotool mousemove "$(fx 100)" "$(ly 2)" click 3
  until_true more_than "$base" || return 0
  local menu; menu=$(shown_count)
  xdotool key Down Right
  until_true more_than "$menu" || return 0
  xdotool key Down Down Down Down Return
}
created() { log | grep -F "create object [図形] layer=2 frame=100" >/dev/null; }
shows_after created add_figure || fail "no figure was created: $(log | grep -E "create|ERROR" | tail -5)"
until_true back_to "$base" || fail "the menus did not close"
save
expect "the figure added" "0:10,39:図形 2:100,126:図形 " "$(objects)"
undone() { log | grep "Undo: " >/dev/null; }
shows_after undone key ctrl+z || fail "Ctrl+Z did not undo: $(log | tail -5)"
save
expect "the figure taken back" "0:10,39:図形 " "$(objects)"

# 2. The picture and the movie dragged from another program onto layer 3 at frame 60.
# The tip "レイヤーに追加" shows once the timeline accepts the files.
tip_shown() { [ "$(shown_count)" -gt "$base" ]; }
dropped() { log | grep -F "create object [動画ファイル] layer=4 frame=60" >/dev/null; }
drop_files() {
  drag_files_to "$(fx 60)" "$(ly 3)" "$work/still.png" "$work/clip.mp4"
  until_true tip_shown || { xdotool mouseup 1; fail "the timeline did not accept the drag"; }
  release_drag
}
shows_after dropped drop_files || fail "the files were not dropped: $(log | grep -E "create|ERROR" | tail -5)"
save
expect "the dropped files" "0:10,39:図形 3:60,86:画像ファイル 4:60,104:動画ファイル " "$(objects)"

# 3. A file of an extension no input plug-in reads, dragged from another
# program onto layer 6: the tip says at once that it is not supported, and the
# drop shows the box that says where the extensions are set.
printf 'notes\n' > "$work/notes.xyz"
# The windows shown before it: the main window and the drags' tip.
before=$(shown_count)
told() { log | grep -A2 -F "show error dialog." | grep -F "「入力プラグインの設定」" >/dev/null; }
drop_unread() {
  drag_files_to "$(fx 60)" "$(ly 6)" "$work/notes.xyz"
  until_true tip_shown || { xdotool mouseup 1; fail "the timeline refused the drag without a word"; }
  release_drag
}
shows_after told drop_unread || fail "the drop of an unread file said nothing: $(log | grep -E "create|ERROR|error" | tail -5)"
# The box over the main window; Return closes it.
box_key() {
  find_other "$window" || fail "no box besides the main window:$(visible_list)"
  xdotool windowactivate --sync "$other_window" key --clearmodifiers Return
}
box_closed() { ! more_than "$before"; }
until_true more_than "$before" || fail "no box shown:$(visible_list)"
shows_after box_closed box_key || fail "the box did not close:$(visible_list)"
save
expect "nothing added for the unread file" "0:10,39:図形 3:60,86:画像ファイル 4:60,104:動画ファイル " "$(objects)"

echo "timeline adding: 2 passed, 0 failed"
