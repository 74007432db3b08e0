#!/usr/bin/env bash
# The frame range of the real program on its own Xvfb screen, set and cleared
# from each place that offers it: "[" (the Edit popup's start entry) takes the
# cursor as the start, the playback bar's range-start button does the same,
# "]" takes it as the end; "フレーム範囲選択を解除" clears the range from the
# Edit popup's frame-range submenu, from the timeline ruler's menu and from the
# playback bar's menu. Each step is checked in the log of the range it set.
# Usage: frame-range.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-frame-range
source "$(dirname "${BASH_SOURCE[0]}")/../../support/timeline-test.sh"
timeline_settings 1000 700

# One object over frames 0..299: the scene's last frame is 299, the cursor at 0.
project="$work/range.vpj2"
{
  project_head
  printf '[0]\r\nlayer=0\r\nframe=0,299\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n'
} > "$project"

start_on_timeline

count() { log | grep -c "$1" || true; }
key() { xdotool windowactivate --sync "$window" key --clearmodifiers "$1"; }
more_than() { [ "$(shown_count)" -gt "$1" ]; }
back_to_base() { [ "$(shown_count)" -eq "$base" ]; }
# Makes the step once, when the menus of a step before have gone, and waits
# until the range it sets is logged once more than before it.
# Usage: range_step "WHAT" "START to END" STEP
range_step() {
  local what=$1
  _range_text="frame range $2"
  _range_action=$3
  _range_before=$(count "$_range_text")
  _range_logged() { [ "$(count "$_range_text")" -gt "$_range_before" ]; }
  _range_step() { wait_menus_closed; "$_range_action"; }
  shows_after _range_logged _range_step || fail "$what: no \"$_range_text\" logged: $(log | grep -E 'frame range|ERROR' | tail -4)"
}

xdotool windowactivate --sync "$window"
base=$(shown_count)

# 1. "[" sets the range from the cursor to the last frame; the Edit popup's
# frame-range submenu clears it. Up from the popup's first entry, or from
# none, comes to its last, which clears the caches; above it undo and redo,
# greyed with nothing to undo, are passed over, then come the three focus
# entries and the submenu, whose third entry clears the range.
key_start() { key bracketleft; }
range_step "the start key" "0 to 299" key_start
clear_from_bar() {
  local file_height
  open_filled_file_popup || return 0
  popup_step Right
  until_true popup_taller "$file_height" || return 0
  local menus; menus=$(shown_count)
  xdotool key Up Up Up Up Up Right
  until_true more_than "$menus" || return 0
  xdotool key Down Down Return
}
range_step "the menu bar's clear entry" "-1 to -1" clear_from_bar
until_true back_to_base || fail "the menus did not close"

# 2. The playback bar's range-start button sets it again; the ruler's menu,
# whose first entry is the clear entry, clears it.
until_true buttons_placed || fail "the playback bar never showed its buttons"
range_start_button() { click_button 5; }
range_step "the playback bar's range-start button" "0 to 299" range_start_button
clear_from_ruler() {
  read_rows
  xdotool mousemove "$(fx 100)" $((Y0 - 5)) click 3
  until_true more_than "$base" || return 0
  xdotool key Down Return
}
range_step "the ruler's clear entry" "-1 to -1" clear_from_ruler
until_true back_to_base || fail "the ruler's menu did not close"

# 3. "]" takes the cursor as the end, from the scene's first frame; the
# playback bar's menu clears it. A right-click on the time counter opens it:
# play, stop (greyed while stopped and passed over), then the clear entry.
key_end() { key bracketright; }
range_step "the end key" "0 to 0" key_end
clear_from_player_bar() {
  local counter tx ty
  counter=$(log | grep -o "time counter at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1)
  [ -n "$counter" ] || fail "the time counter was never placed"
  tx=$(sed -E 's/time counter at ([0-9]+),.*/\1/' <<<"$counter"); ty=$(sed -E 's/time counter at [0-9]+,([0-9]+) .*/\1/' <<<"$counter")
  xdotool mousemove $((tx + 10)) $((ty + 5)) click 3
  until_true more_than "$base" || return 0
  xdotool key Down Down Return
}
range_step "the playback bar's clear entry" "-1 to -1" clear_from_player_bar
until_true back_to_base || fail "the playback bar's menu did not close"

[ "$(count "frame range -1 to -1")" -eq 3 ] || fail "the range was cleared $(count "frame range -1 to -1") times, not 3"
echo "frame range: 1 passed, 0 failed"
