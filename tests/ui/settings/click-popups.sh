#!/usr/bin/env bash
# Popups opened by one click in the real program on its own Xvfb screen with
# a window manager: each button of the object settings panel and of the
# colour and time-control panels that opens a popup is clicked once (press
# and release at one point); the popup stays open after the release, and a
# click on its first (or last) entry runs that entry, as the log or the
# saved project shows. The add button's popup also takes a press, a drag
# onto the entry and the release there.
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
# With no language of the desktop the font menu lists every installed font.
export LC_ALL=C.UTF-8

# A text (two colour rows, a font and select buttons) in DejaVu Serif; its X
# and Y move under time control, its zoom moves straight. Under it on layer 1
# a scene object with a mask, and a second scene, Sub, for both to choose.
project="$work/popups.vpj2"
text_project 80 abc <<'PROJECT'
X=-200.00,200.00,直線移動(時間制御),0
Y=-100.00,100.00,直線移動(時間制御),0
拡大率=100.000,200.000,直線移動,0
PROJECT
sed -i 's/^テキスト=abc$/&\nフォント=DejaVu Serif/' "$project"
printf '[1]\nlayer=1\nframe=0,299\n[1.0]\neffect.name=シーン\n[1.1]\neffect.name=標準描画\n[1.2]\neffect.name=マスク\n' >> "$project"
printf '[scene.1]\nscene=1\nname=Sub\nvideo.width=640\nvideo.height=360\nvideo.rate=30\nvideo.scale=1\naudio.rate=48000\n' >> "$project"

start_settings_program
saved_section=0.1

# Sets $popup to the program's open popup menu; false while there is none.
find_popup() {
  popup=""
  list_menus
  [ ${#open_menus[@]} -gt 0 ] && popup=${open_menus[0]}
}
no_popup() { ! find_popup; }
# Where the first (or, given "last", the last) entry of the open popup is, as "X Y".
which_entry=first
entry_place() {
  local px py ph X Y WIDTH HEIGHT
  window_geometry "$popup" || return 0
  px=$X py=$Y ph=$HEIGHT
  if [ "${1:-$which_entry}" = last ]; then echo $((px + 40)) $((py + ph - 16)); else echo $((px + 40)) $((py + 16)); fi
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
# Opens a popup by one click on the logged place (where it was last logged).
popup_opener=()
_click_opener() { click_place "${popup_opener[@]}"; }
# Clicks the first entry of the popup ($popup) once, for the condition to
# hold.
entry_condition=""
_entry_condition() { eval "$entry_condition"; }
_click_entry() {
  window_shown "$popup" || fail "the popup closed before its entry was clicked:$(visible_list)"
  local ex ey
  read -r ex ey <<<"$(entry_place)"
  [ -n "$ey" ] || fail "the popup's entry has no place"
  xdotool mousemove --sync "$ex" "$ey" click 1
}

# Clicks the logged place (at a quarter across) once, sees the popup stay
# open and clicks its first entry ($which_entry) once, for the condition (a
# command line) to hold.
open_and_choose() {
  local name=$1 what=$2 across=$3 ran=$4
  until_eval 'test -n "$(place "$what")"' || fail "$name: the panel never showed $what: $(log | tail -5)"
  popup_opener=("$what" "$across")
  shows_after find_popup _click_opener || fail "$name: one click opened no popup (or it closed at the release)"
  entry_condition=$ran
  shows_after _entry_condition _click_entry ||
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

# Runs the cases of a table whose entries change the project, one a line: a
# name | the place clicked | where across it (quarters) | the entry clicked
# (first or last) | the saved key (section and key) | the value it then
# holds. Once the popup has closed, the project is saved.
run_saved_cases() {
  local name what across entry key value
  while IFS='|' read -r -u 3 name what across entry key value; do
    which_entry=$entry
    open_and_choose "$name" "$what" "$across" no_popup
    which_entry=first
    save "after $name"
    # shellcheck disable=SC2086
    [ "$(saved $key)" = "$value" ] || fail "$name: the entry left $key=$(saved $key), not $value"
    echo "ok: $name"
  done 3<<<"$1"
}

# The colour panel, opened on the text's second colour: its header lists the
# colours (the first is 文字色), its palette button the palettes.
choose_object "colour row \[影・縁色\] window button"
click_shows "colour row \[影・縁色\] window button" "colour circle" || fail "the colour panel did not open"
# The time-control panel, opened on Y: its header lists the time-controlled
# rows (the first is X), its preset button the presets.
until_eval 'test -n "$(place "number row \[Y\] movement icon")"' || fail "the Y row showed no movement icon"
click_shows "number row \[Y\] movement icon" "time curve plot" || fail "the time-control panel did not open"

run_cases "the colour panel's header|colour header|1|colour panel title \[.*文字色
the colour panel's palette button|colour palette button|2|change palette : 
the time panel's header|time header|1|time panel title \[.*\[X,
the time panel's preset button|time preset button|2|load preset \[ease\]"

# The preset gave X (the row the header's entry bound) its curve.
save "after the preset"
[[ "$(saved X)" == "-200.00,200.00,直線移動(時間制御),0|0.6,0.1,0.4,0.9" ]] || fail "the preset left X=$(saved X)"

# The text's font row: the first font by name, which DejaVu Sans (always
# installed) keeps from being DejaVu Serif.
name="the font row's name"
open_and_choose "$name" "font row \[フォント\] name" 2 no_popup
save "after $name"
font=$(saved 0.0 フォント)
[ "$font" != "DejaVu Serif" ] && logged "register font [$font]" || fail "$name: the first entry left フォント=$font"
echo "ok: $name"
# A select button (its last entry) and a colour row's name (its preset
# colours: the first is white).
run_saved_cases "a select button|select button \[文字装飾\] button|2|last|0.0 文字装飾|縁取り文字(角)
a colour row's name|colour row \[影・縁色\] name|1|first|0.0 影・縁色|ffffff"

# The settings panel.
run_cases "the header's add button|header \[フィルタ効果を追加\] button|2|set effect \[境界ぼかし\]
a number row's name|number row \[拡大率\] name|1|set move type \[
a block's switch button|block \[テキスト\] switch button|2|set effect \[図形\]"

# A press on the add button, a drag onto the popup's first entry and the
# release there add the filter. The button is held for a second, as a hand
# holds it: a release sooner is taken as the end of a click, which leaves
# the popup open.
before=$(matching "set effect \[境界ぼかし\]")
press_drag_release() {
  local ax ay aw ah ex ey
  read -r ax ay aw ah <<<"$(place "header \[フィルタ効果を追加\] button")"
  xdotool mousemove --sync $((ax + aw / 2)) $((ay + ah / 2)) mousedown 1
  until_true find_popup || { xdotool mouseup 1; fail "a press on the add button opened no popup"; }
  read -r ex ey <<<"$(entry_place)"
  xdotool mousemove --sync $((ex - 10)) $((ey - 4)) mousemove --sync "$ex" "$ey" sleep 1 mouseup 1
}
dragged_to_ran() { test "$(matching "set effect \[境界ぼかし\]")" -gt "$before"; }
shows_after dragged_to_ran press_drag_release || fail "the dragged-to entry did not run"
until_true no_popup || fail "the release on the entry left the popup open"
echo "ok: press, drag and release on the add button's popup"

# The scene object of the object list's second row: its scene row lists Sub
# alone, its mask row the file choice, a separator and Sub last.
second_row_chosen() { [ -n "$(place "scene row \[シーン\] name")" ]; }
click_second_row() {
  local ox oy ow oh
  read -r ox oy ow oh <<<"$(place "object list rows")"
  xdotool mousemove --sync $((ox + ow / 3)) $((oy + oh + oh / 2)) click 1
}
shows_after second_row_chosen click_second_row || fail "a click on the object list's second row did not show the scene object"
run_saved_cases "the scene row's name|scene row \[シーン\] name|2|first|1.0 シーン|1"
# The mask (after the standard drawing) lies below the panel's lower edge
# while the colour and time panels share its column: the wheel scrolls the
# panel until the row shows whole.
in_view() {
  local x y w h px py pw ph
  read -r x y w h <<<"$(place "$1")"
  read -r px py pw ph <<<"$(place "settings panel \[\] area")"
  [ -n "$h" ] && [ "$h" -gt 10 ] && [ $((y + h)) -le $((py + ph)) ]
}
# Wheel gestures (three steps down each) over the panel, as a hand scrolls
# until it sees the row: each must move the rows (the rows in view log
# their new places), until the mask row shows whole. A row out of view logs
# no place at all.
wheel_target="mask row \[マスクの種類\] name"
places_logged() { log | grep -c "SettingComponent\] .* on the screen" || true; }
logged_before=0
row_moved() { in_view "$wheel_target" || [ "$(places_logged)" -gt "$logged_before" ]; }
wheel_panel() {
  local px py pw ph
  read -r px py pw ph <<<"$(place "settings panel \[\] area")"
  xdotool mousemove --sync $((px + pw / 2)) $((py + ph / 2)) click --repeat 3 5
}
for _ in $(seq 20); do
  in_view "$wheel_target" && break
  logged_before=$(places_logged)
  shows_after row_moved wheel_panel || fail "the wheel did not move the rows"
done
in_view "$wheel_target" || fail "the wheel did not bring the mask row into view"
run_saved_cases "the mask row's name|mask row \[マスクの種類\] name|2|last|1.2 マスクの種類|Sub"

echo "click popups: 1 passed, 0 failed"
