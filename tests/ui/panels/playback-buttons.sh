#!/usr/bin/env bash
# Clicks the playback bar's buttons of the real program on its own Xvfb screen
# with a window manager: play starts playback (the preview changes as the
# cursor runs past the end of the first object), a second click stops it (the
# preview shows a frame past the start again, which it only does while
# stopped), and the frame-step buttons move the cursor one frame each way.
# Usage: playback-buttons.sh PROGRAM PROJECT.vpj2 GOLDEN_FIRST.png   (run on a screen of its own)
set -euo pipefail
program=$1
project=$2
first=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-playback

program_settings 800 600
# A stop leaves the cursor on the frame it stopped at.
printf '[Player]\r\nReturnCursorPosition=0\r\n' >> "$data/velmo2.ini"

convert -size 64x48 xc:none +antialias \
  -fill '#ff0000' -draw 'rectangle 0,0 31,23' -fill '#00ff00' -draw 'rectangle 32,0 63,23' \
  -fill '#0000ff' -draw 'rectangle 0,24 31,47' -fill 'rgba(255,255,255,0.502)' -draw 'rectangle 32,24 63,47' \
  "PNG32:$work/picture.png"
printf '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path d="M5 0 L10 10 L0 10 Z" fill="#ffffff"/></svg>' \
  > "$work/triangle.svg"
# The picture goes after half a second; the scene runs for thirty.
sed -e "s|%AppInstall%|$work|g" -e '0,/^frame=0,29/s//frame=0,14/' -e 's/^frame=0,29/frame=0,899/' \
  "$project" > "$work/playback.vpj2"

start_window_manager || fail "the window manager did not start"

window=""
"$program" "$work/playback.vpj2" >"$work/out.txt" 2>&1 &
app_pid=$!
until_true find_window '^(Velmo Kirta2|playback\.vpj2)$' || fail "the main window did not appear: $(cat "$work/out.txt")"

log() { cat "$data"/Log/* 2>/dev/null || true; }
# The newest "frame N shown at X,Y WxH" line of the preview.
shown=""
frame_shown() { shown=$(log | grep -o "frame [0-9]* shown at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1); [ -n "$shown" ]; }
shown_frame() { frame_shown && local f=${shown#frame } && echo "${f%% *}"; }
frame_is() { [ "$(shown_frame)" = "$1" ]; }

# The preview's frame rectangle on the screen against the golden first frame scaled to it.
matches_first() {
  frame_shown || return 1
  local rect=${shown##* at } x y w h
  x=${rect%%,*}; rect=${rect#*,}; y=${rect%% *}; rect=${rect#* }; w=${rect%%x*}; h=${rect#*x}
  [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || return 1
  screen_shot "$w" "$h" "$x" "$y" "$work/shot.png" && like_golden screen "$first"
}
changed() { ! matches_first; }
# Each button below is clicked once and its effect waited for.

until_true matches_first || fail "frame 0 not shown as the golden frame: $(cat "$work/out.txt")"
until_true buttons_placed || fail "the playback bar never showed its buttons"

shows_after changed click_button 0 || fail "playing never moved the preview past the first object"
past_start() { local f; f=$(shown_frame) && [ "$f" -gt 14 ]; }
shows_after past_start click_button 0 || fail "stopping did not show the frame it stopped at: $(log | grep -E 'shown|playback|ERROR' | tail -5)"
stopped=$(shown_frame)

at_next() { frame_is $((stopped + 1)); }
shows_after at_next click_button 2 || fail "next frame did not step from $stopped (last: $(log | grep -o "frame [0-9]* shown" | tail -1))"
back_at_stopped() { frame_is "$stopped"; }
shows_after back_at_stopped click_button 1 || fail "a step back did not reach $stopped (last: $(log | grep -o "frame [0-9]* shown" | tail -1))"
at_previous() { frame_is $((stopped - 1)); }
shows_after at_previous click_button 1 || fail "two steps back did not reach $((stopped - 1)) (last: $(log | grep -o "frame [0-9]* shown" | tail -1))"

# The range start button (5) selects from the cursor on the timeline, whose
# ruler shows the range at once: the window's bottom band, settled before,
# changes while the cursor stays.
# The band: the screen below the playback bar (its line gives its top and height).
band() {
  local place bsize by bh
  read -r _ _ _ place bsize _ <<<"${buttons}"
  by=${place#*,}; bh=${bsize#*x}; bh=${bh%,}
  screen_shot 800 120 40 $((by + bh + 12)) "$1" 2>/dev/null
}
differs() { ask differing "$1" "$2" 4 && [ "${query_answer[0]}" -gt "$3" ]; }
# Shots a second apart at least (a busy program may hold a half-drawn band still for a moment).
band_settled() {
  [ -f "$work/before.png" ] && nap 0.9
  band "$work/a.png" || return 1
  [ -f "$work/before.png" ] && ! differs "$work/a.png" "$work/before.png" 0 && return 0
  mv "$work/a.png" "$work/before.png"
  return 1
}
until_true band_settled || fail "the timeline did not settle"
ruler_shows() { band "$work/after.png" && differs "$work/before.png" "$work/after.png" 50; }
shows_after ruler_shows click_button 5 || fail "the timeline's ruler did not show the range"
echo "playback buttons: 1 passed, 0 failed"
