#!/usr/bin/env bash
# Switches the language of the real program at run time on its own Xvfb
# screen: a language file dragged from another program onto the preview is
# installed and made the language: the menu bar is built again in it (its
# picture changes), a notice says so, and the rebuilt File popup still ends
# the program, which keeps the language in its settings.
# Usage: language-switch.sh PROGRAM DRAG_PROBE   (run on a screen of its own)
set -euo pipefail
program=$1
probe=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-language
program_settings 800 600
printf '[Window.preview]\r\nleft=0\r\ntop=0\r\nright=1\r\nbottom=0.6\r\narea=2\r\nhide=0\r\n' >> "$data/velmo2.ini"
printf '[Window.edit]\r\nleft=0\r\ntop=0.6\r\nright=1\r\nbottom=1\r\narea=3\r\nhide=0\r\n' >> "$data/velmo2.ini"
printf '[Menu]\nファイル=FILE\n編集=EDIT\n表示=VIEW\n設定=SETTINGS\nその他=OTHER\n終了=Quit\n' \
  > "$work/Test.vln2"

start_window_manager || fail "the window manager did not start"
start_program
log() { cat "$data"/Log/* 2>/dev/null || true; }
# The rows (height, top) of a picture.
band() { ask crop band "$1" 0 "$3" 800 "$2" && ask save band "$4"; }

until_true painted || fail "the main window did not draw its panels"
wait_settled "$work/before.png"
base=$(shown_count)

# The language file dragged onto the middle of the preview.
window_geometry "$window" || fail "the main window is gone"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
tx=$((wx + ww / 2)); ty=$((wy + wh / 4))
drag_files_to "$tx" "$ty" "$work/Test.vln2"
# The tip "言語ファイルを設定" shows once the preview accepts the file.
tip_shown() { [ "$(shown_count)" -gt "$base" ]; }
until_true tip_shown || { xdotool mouseup 1; fail "the preview did not accept the drag"; }
release_drag

# The file is installed and a notice box says so.
installed() { [ -f "$data/Language/Test.vln2" ]; }
until_true installed || fail "the language file was not installed: $(log | tail -8) $(cat "$work/source.txt")"
notice=""
# A shown window of the program of a dialog's type: the box. The tip the drag
# showed over the preview may still be up (a busy machine hides it late), and
# the box may come after it. $listed tells whether the search saw the main
# window: while other windows go (the drag source's, the tip) a search can
# come back short, and one that missed the main window proves no box gone.
find_notice() {
  local l id types
  notice=""
  listed=0
  list_windows || true
  for l in "${shown_list[@]}"; do [ "${l%% *}" = "$window" ] && listed=1; done
  for l in "${shown_list[@]}"; do
    read -r id _ _ _ _ types _ <<<"$l"
    [ "$id" != "$window" ] && [[ $types == *_DIALOG* ]] && { notice=$id; return 0; }
  done
  return 1
}
until_true find_notice || fail "the notice box did not show"
# The box runs while the drop is still open, the drag source holding the
# keyboard; the source goes, which lets the keys reach the box.
kill "$source_pid" 2>/dev/null || true
# Return closes it.
closed() { ! find_notice && [ "$listed" = 1 ]; }
return_in_notice() {
  xdotool windowactivate --sync "$notice" 2>/dev/null || true
  xdotool key --clearmodifiers Return
}
shows_after closed return_in_notice || fail "the notice box did not close:$(visible_list)"

# The bar is built again once the box is gone, which a busy machine may do
# after the window has held still for a moment: its picture is polled.
band "$work/before.png" 22 0 "$work/bar1.png"
bar_changed=0
bar_rebuilt() {
  wait_settled "$work/after.png"
  band "$work/after.png" 22 0 "$work/bar2.png"
  bar_changed=$(differing "$work/bar1.png" "$work/bar2.png")
  [ "$bar_changed" -gt 100 ]
}
until_true bar_rebuilt || fail "the menu bar did not change: $bar_changed pixels differ"

# The rebuilt File popup (now "FILE"): its last entry, "Quit", ends the program.
# The pointer rests on the preview, whose tip may show meanwhile: the popup is
# told from a tip by its height.
quit_from_file_popup
language=$(tr -d '\r' < "$data/velmo2.ini" | sed -n '/^\[Translate\]/,/^\[/p' | grep '^Language=' || true)
[ "$language" = "Language=Test" ] || fail "the language was not kept: $language"
echo "language switch: 1 passed, 0 failed"
