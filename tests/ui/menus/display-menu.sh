#!/usr/bin/env bash
# Drives the panel entries of the Display popup in the real program on its
# own Xvfb screen: the log panel, hidden at first start, is shown; the
# timeline is closed and brought back. Each step is waited for on the
# window's picture. The log hidden again gives its room back; the object
# list hidden leaves what a fresh start paints; the settings keep it so.
# Usage: display-menu.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-display-menu

program_settings 800 600
start_window_manager || fail "the window manager did not start"
start_program

changed_from() { shot "$work/now.png" && [ "$(differing "$1" "$work/now.png")" -gt 2000 ]; }
same_as() { shot "$work/now.png" && [ "$(differing "$1" "$work/now.png")" -lt 200 ]; }
# Pixels that differ in a band of rows (height, top) of two pictures.
band_differing() {
  ask crop band1 "$1" 0 "$4" 800 "$3" && ask crop band2 "$2" 0 "$4" 800 "$3" || return 0
  differing band1 band2
}

# Opens the Display popup (File's label, then three to the left) and
# chooses its n-th entry without the separators: 1 the timeline, 2 the object settings,
# 3 the preview, 4 the colour settings, 5 the time control, 6 the text panel, 7 the scene list, 8 the object list, 9 the log. Return, pressed once, runs the
# entry.
choose_display() {
  local before=$2
  local file_height
  open_filled_file_popup || fail "the File popup did not fill"
  popup_step Left 3
  until_true popup_taller "$file_height" || fail "the Display popup did not open: $(popup_height)"
  # Keys that come while the popup is being filled are held by the program
  # and act on its new items, so they go at once.
  local i
  for i in $(seq "$1"); do xdotool key Down; done
  # The entry ran once the popup is gone and the picture changed, seen twice
  # half a second apart (a popup closing for a moment leaves a changed picture).
  ran() {
    windows_shown 1 && changed_from "$before" || return 1
    sleep 0.5
    windows_shown 1 && changed_from "$before"
  }
  shows_after ran xdotool key Return || fail "Display entry $1 did not change the window"
}

until_true painted || fail "the main window did not draw its panels"
# The first picture, which the layout must come back to, is taken once the
# preview, the timeline and both lists have drawn: on a busy machine a half
# drawn window may hold still long enough to look settled.
logged() { cat "$data"/Log/* 2>/dev/null | grep -F "$1" >/dev/null; }
for drawn in "frame 0 shown at" "timeline rows at" "object list rows at" "scene list rows at"; do
  until_true logged "$drawn" || fail "the program never logged \"$drawn\""
done
wait_settled "$work/first.png"
choose_display 9 "$work/first.png"
wait_settled "$work/log.png"

choose_display 1 "$work/log.png"
wait_settled "$work/closed.png"

choose_display 1 "$work/closed.png"
# Back where it was: the menu bar and preview above the log, and the
# timeline's rows and the footer below it, match the picture before it was
# closed (the log's own lines have moved on meanwhile). A picture that holds
# still for a moment may not be the last one yet on a busy machine: the
# bands are compared until they match.
came_back() {
  wait_settled "$work/back.png"
  local band n
  for band in "190 0" "60 540"; do
    # shellcheck disable=SC2086
    n=$(band_differing "$work/log.png" "$work/back.png" $band)
    [ "$n" -lt 50 ] || { echo "$n pixels differ in rows $band" >"$work/back.txt"; return 1; }
  done
}
until_true came_back || fail "the timeline did not come back where it was: $(cat "$work/back.txt")"
[ "$(differing "$work/closed.png" "$work/back.png")" -gt 2000 ] || fail "closing the timeline changed nothing"

# Hiding the log again gives its room back: the side panels and the
# timeline take the places they had before it showed, and every pixel of the
# window is what it was then (the panels that grew paint what lies under
# their controls; no piece of the log stays). Only anti-aliased edges may
# differ by a few pixels.
alike() { [ "$(differing "$1" "$2")" -lt 20 ]; }
choose_display 9 "$work/back.png"
gave_back() {
  wait_settled "$work/nolog.png"
  alike "$work/first.png" "$work/nolog.png" ||
    { echo "$(differing "$work/first.png" "$work/nolog.png") pixels differ" >"$work/back.txt"; return 1; }
}
until_true gave_back || fail "hiding the log did not give the layout back: $(cat "$work/back.txt")"

# Hiding the object list: what stays on the screen is what a fresh start
# with the list hidden paints (no title of the list left over the settings panel).
choose_display 8 "$work/nolog.png"
wait_settled "$work/nolist.png"

# The File popup's last entry ends the program, which keeps the panels' state.
until_true windows_shown 1 || fail "a popup stayed open:$(visible_list)"
quit_from_file_popup
hidden() { tr -d '\r' < "$data/velmo2.ini" | sed -n "/^\[Window.$1\]/,/^\[/p" | grep '^hide=' || true; }
[ "$(hidden log)" = "hide=1" ] || fail "the log panel was not kept hidden: $(hidden log)"
[ "$(hidden edit)" = "hide=0" ] || fail "the timeline was not kept shown: $(hidden edit)"
[ "$(hidden object.list)" = "hide=1" ] || fail "the object list was not kept hidden: $(hidden object.list)"

start_program
until_true painted || fail "the main window did not draw its panels again"
fresh_alike() {
  wait_settled "$work/fresh.png"
  alike "$work/nolist.png" "$work/fresh.png" ||
    { echo "$(differing "$work/nolist.png" "$work/fresh.png") pixels differ" >"$work/back.txt"; return 1; }
}
until_true fresh_alike || fail "hiding the object list left other pixels than a fresh start paints: $(cat "$work/back.txt")"
echo "display menu: 1 passed, 0 failed"
