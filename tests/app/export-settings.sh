#!/usr/bin/env bash
# Exports from the File menu of the real program on its own Xvfb screen, with
# a session bus and a notification server of its own: the JPEG writer's
# quality is set through the "設定" button of its save dialog, and a picture
# written at quality 40 is smaller than one written at 95; an AVI export ends
# with the notice "ファイル出力が完了しました", which is closed five seconds on.
# A PNG written after choosing "PNGファイル(透過無し)" is opaque.
# Usage: export-settings.sh PROGRAM PROJECT.vpj2 NOTIFY_SERVER   (run on a screen of its own)
set -euo pipefail
# No accessibility bus on the test's own session bus.
export NO_AT_BRIDGE=1
if [ -z "${VELMO_EXPORT_BUS:-}" ]; then
  VELMO_EXPORT_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
program=$(realpath "$1")
project=$2
server=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-export-settings

program_settings 900 700
# A textured picture, so that the quality shows in the file's size.
convert -seed 7 -size 64x48 plasma:fractal "PNG32:$work/picture.png"
# The project's figure file, a triangle: a missing one would be told in a box.
printf '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path d="M5 0 L10 10 L0 10 Z" fill="#ffffff"/></svg>' \
  > "$work/triangle.svg"
sed "s|%AppInstall%|$work|g" "$project" > "$work/picture.vpj2"

# The server needs the system's Python with its D-Bus and GLib bindings.
/usr/bin/python3 "$server" "$work/notify.log" &
pids+=($!)
log_line() { grep -qF -- "$1" "$work/notify.log" 2>/dev/null; }
until_true log_line ready || fail "the notification server did not start"

start_window_manager || fail "the window manager did not start"
cd "$work"
main_window_name='^(Velmo Kirta2|picture\.vpj2)$'
start_program "$work/picture.vpj2"
main=$window

logged() { [ "$(cat "$data"/Log/* 2>/dev/null | grep -cF -- "$1")" -ge "$2" ]; }

# The export way to the writer at $1 (0 first), whose save dialog, titled
# $2, is then set in $chooser.
export_with() {
  export_title=$2
  find_chooser() { find_named "^$export_title\$" && chooser=$found_window; }
  shows_after find_chooser export_way "$1" || fail "no save dialog titled $2: $(cat "$work/out.txt")"
}

# Presses the strip's button "設定": the strip sits at the chooser's bottom
# left: its setting text, 500 pixels wide, then the button.
press_setting() {
  xdotool windowactivate --sync "$chooser"
  window_geometry "$chooser" || return 0
  xdotool mousemove --window "$chooser" --sync 545 $((HEIGHT - 68)) click 1
}

# Types quality $1 into the JPEG settings dialog (the window of that name
# other than the chooser, opened by its button) and closes it with Enter.
set_quality() {
  find_quality() { find_named '^JPEGファイル出力$' "$chooser" && quality=$found_window; }
  shows_after find_quality press_setting || fail "the setting button opened no dialog"
  quality_gone() { ! window_shown "$quality"; }
  type_quality() {
    xdotool windowactivate --sync "$quality" key --clearmodifiers ctrl+a BackSpace || return 0
    xdotool type --delay 30 "$1"
    xdotool key --clearmodifiers Return
  }
  shows_after quality_gone type_quality "$1" || fail "the JPEG settings dialog stayed open"
}

# Types the name $1 into the chooser and saves; waits for the export's end
# (the $2-th "export file complete").
save_as() {
  # Into the name field at the chooser's top (a settings dialog took the focus from it).
  _export_count=$2
  _export_ended() { logged "export file complete" "$_export_count"; }
  shows_after _export_ended type_in_chooser "$chooser" "$1" || fail "the export to $1 did not end: $(cat "$data"/Log/* | tail -5)"
}

# 1. JPEG at quality 40, then at 95, each set in the save dialog.
export_with 2 'JPEGファイル出力'
set_quality 40
save_as low.jpg 1
export_with 2 'JPEGファイル出力'
set_quality 95
save_as high.jpg 2
low=$(stat -c %s "$work/low.jpg")
high=$(stat -c %s "$work/high.jpg")
[ "$low" -gt 0 ] && [ "$low" -lt "$high" ] || fail "quality 40 gave $low bytes, 95 gave $high"
identify "$work/low.jpg" | grep "JPEG 160x120" >/dev/null || fail "not the scene's picture: $(identify "$work/low.jpg")"
# Neither JPEG export put up a notice.
log_line notify && fail "a JPEG export showed a notice: $(cat "$work/notify.log")"

# 2. PNG without transparency, chosen from the menu the button opens (its
# first entry, with transparency, is the checked one): an opaque picture,
# where the scene's empty parts would be transparent.
export_with 1 'PNGファイル出力'
before=$(others | wc -l)
more_others() { [ "$(others | wc -l)" -gt "$before" ]; }
shows_after more_others press_setting || fail "the setting button opened no menu"
# The menu opens at the pointer: its second entry lies 33 to 61 pixels below.
read -r px py <<<"$(xdotool getmouselocation --shell | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')"
pick_second() { xdotool mousemove --sync $((px + 60)) $((py + 47)) click 1; }
menu_closed() { count_others "$before"; }
step_shows "the setting menu's second entry closing the menu" menu_closed pick_second
save_as opaque.png 3
alpha=$(identify -format '%[fx:minima.a]' "$work/opaque.png")
[ "$alpha" = 1 ] || fail "the PNG without transparency has the least alpha $alpha"

# 3. AVI: the notice, closed after its five seconds.
export_with 0 'AVIファイル出力'
save_as clip.avi 4
notice=$'notify\tVelmo Kirta2\tVelmo Kirta2\tファイル出力が完了しました\t5000\t1\t'"$(dirname "$program")/icons/107.png"
shown() { grep -qxF -- "$notice" "$work/notify.log"; }
until_true shown || fail "the server was not shown the notice: $(cat "$work/notify.log")"
closed() { grep -qx $'close\t1' "$work/notify.log"; }
until_true closed || fail "the notice was not closed: $(cat "$work/notify.log")"

close_through_window_manager "$main"
stored=$(tr -d '\r' < "$data/velmo2.ini")
grep -qx "quality=95" <<<"$stored" || fail "quality 95 was not stored: $stored"
grep -qx "transparent=0" <<<"$stored" || fail "the PNG choice was not stored: $stored"
echo "JPEG at quality 40: $low bytes, at 95: $high bytes"
echo "export settings: 1 passed, 0 failed"
