#!/usr/bin/env bash
# Popups opened by one click in the real program on its own Xvfb screen with
# a window manager: each button of the object settings panel and of the
# colour and time-control panels that opens a popup is clicked once (press
# and release at one point); the popup stays open after the release, and a
# click on its first entry runs that entry. The add button's popup also
# takes a press, a drag onto the entry and the release there.
# Usage: click-popups.sh PROGRAM   (run under xvfb-run -a)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-click-popups

program_settings 1200 1000
# The settings panel tall, so every row shows.
tall_settings_panel
# 境界ぼかし first in the filter menus; 図形, sharing テキスト's (empty) label, first in its switch menu.
printf '[Effect.境界ぼかし]\r\norder=-2\r\nlabel=\r\nhide=0\r\n' >> "$data/velmo2.ini"
printf '[Effect.図形]\r\norder=-5\r\nlabel=\r\nhide=0\r\n[Effect.テキスト]\r\nlabel=\r\nhide=0\r\n' >> "$data/velmo2.ini"
# One preset of the time curve.
mkdir -p "$data/Default"
printf 'params=0.6,0.1,0.4,0.9\r\n' > "$data/Default/ease.params"

# A text (two colour rows); its X and Y move under time control, its zoom moves straight.
project="$work/popups.vpj2"
text_project 80 abc <<'PROJECT'
X=-200.00,200.00,直線移動(時間制御),0
Y=-100.00,100.00,直線移動(時間制御),0
拡大率=100.000,200.000,直線移動,0
PROJECT

start_settings_program
saved_section=0.1

# Sets $popup to the program's open popup menu; false while there is none.
find_popup() {
  local w
  popup=""
  for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_MENU'; then popup=$w; return 0; fi
  done
  return 1
}
no_popup() { ! find_popup; }
# Where the first entry of the open popup is, as "X Y".
first_entry() {
  local px py
  read -r px py <<<"$(xdotool getwindowgeometry "$popup" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')"
  echo $((px + 40)) $((py + 16))
}

# How many log lines match the pattern (an extended regular expression).
matching() { log | grep -cE "$1" || true; }

# Clicks the logged place (at the given quarter of its width, else its
# middle) once.
click_place() {
  local what=$1 across=${2:-2} x y w h
  read -r x y w h <<<"$(place "$what")"
  xdotool mousemove --sync $((x + w * across / 4)) $((y + h / 2)) click 1
}
# The rows may still be laid out again after they first show (a busy machine
# paints late): while no popup shows, the place is read and clicked again
# every ten seconds.
opening_polls=0
popup_opened() {
  find_popup && return 0
  opening_polls=$((opening_polls + 1))
  [ $((opening_polls % 100)) -eq 0 ] && click_place "$@"
  return 1
}
# Clicks the first entry of the popup ($popup) until the condition holds: a
# click the window manager dropped is made again every ten seconds while the
# same popup still shows.
entry_polls=0
entry_ran() {
  eval "$1" && return 0
  entry_polls=$((entry_polls + 1))
  if [ $((entry_polls % 100)) -eq 1 ] && xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$popup"; then
    local ex ey
    read -r ex ey <<<"$(first_entry)"
    xdotool mousemove --sync "$ex" "$ey" click 1
  fi
  return 1
}

# Clicks the logged place (at a quarter across) once, sees the popup stay
# open and clicks its first entry until the condition (a command line) holds.
open_and_choose() {
  local name=$1 what=$2 across=$3 ran=$4
  until_eval 'test -n "$(place "$what")"' || fail "$name: the panel never showed $what: $(log | tail -5)"
  opening_polls=0
  click_place "$what" "$across"
  until_true popup_opened "$what" "$across" || fail "$name: one click opened no popup (or it closed at the release)"
  entry_polls=0
  until_true entry_ran "$ran" ||
    fail "$name: a click on the first entry did not run it: $(log | grep -vE " at [0-9]+,[0-9]+ " | tail -5)"
  until_true no_popup || fail "$name: the popup stayed open after its entry ran"
}

# Runs the cases of a table, one a line: a name | the place clicked (a
# logged place) | where across it (quarters) | a log line (an extended
# regular expression) of which the first entry makes one more.
run_cases() {
  local name what across effect before
  while IFS='|' read -r -u 3 name what across effect; do
    before=$(matching "$effect")
    open_and_choose "$name" "$what" "$across" 'test "$(matching "$effect")" -gt "$before"'
    echo "ok: $name"
  done 3<<<"$1"
}

choose_object

# The colour panel, opened on the text's second colour: its header lists the
# colours (the first is 文字色), its palette button the palettes.
until_eval 'test -n "$(place "colour row \[影・縁色\] window button")"' || fail "the panel showed no colour row"
click_until_shown "colour row \[影・縁色\] window button" "colour circle" || fail "the colour panel did not open"
# The time-control panel, opened on Y: its header lists the time-controlled
# rows (the first is X), its preset button the presets.
until_eval 'test -n "$(place "number row \[Y\] movement icon")"' || fail "the Y row showed no movement icon"
click_until_shown "number row \[Y\] movement icon" "time curve plot" || fail "the time-control panel did not open"

run_cases "the colour panel's header|colour header|1|colour panel title \[.*文字色
the colour panel's palette button|colour palette button|2|change palette : 
the time panel's header|time header|1|time panel title \[.*\[X,
the time panel's preset button|time preset button|2|load preset \[ease\]"

# The preset gave X (the row the header's entry bound) its curve.
save "after the preset"
[[ "$(saved X)" == "-200.00,200.00,直線移動(時間制御),0|0.6,0.1,0.4,0.9" ]] || fail "the preset left X=$(saved X)"

# The settings panel.
run_cases "the header's add button|header \[フィルタ効果を追加\] button|2|set effect \[境界ぼかし\]
a number row's name|number row \[拡大率\] name|1|set move type \[
a block's switch button|block \[テキスト\] switch button|2|set effect \[図形\]"

# A press on the add button, a drag onto the popup's first entry and the
# release there add the filter. The button is held for a second, as a hand
# holds it: a release sooner is taken as the end of a click, which leaves
# the popup open.
before=$(matching "set effect \[境界ぼかし\]")
read -r ax ay aw ah <<<"$(place "header \[フィルタ効果を追加\] button")"
xdotool mousemove --sync $((ax + aw / 2)) $((ay + ah / 2)) mousedown 1
until_true find_popup || { xdotool mouseup 1; fail "a press on the add button opened no popup"; }
read -r ex ey <<<"$(first_entry)"
xdotool mousemove --sync $((ex - 10)) $((ey - 4)) mousemove --sync "$ex" "$ey" sleep 1 mouseup 1
until_true no_popup || fail "the release on the entry left the popup open"
until_eval 'test "$(matching "set effect \[境界ぼかし\]")" -gt "$before"' || fail "the dragged-to entry did not run"
echo "ok: press, drag and release on the add button's popup"

echo "click popups: 1 passed, 0 failed"
