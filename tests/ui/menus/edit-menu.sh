#!/usr/bin/env bash
# Drives the new object entries of the Edit menu in the real program on its
# own Xvfb screen: a small project whose focus object and a second object
# share a group, the cursor inside them. A midpoint is added at the cursor
# through the Edit popup opened with the mouse, the focus object leaves its
# group (Ctrl+Shift+G) and the cursor steps to the next section boundary
# (Down); the saved project shows all three, and two Ctrl+Z bring back the
# objects as they were saved first. Last the Display popup switches the
# camera grid off, which the settings keep at exit.
# Usage: edit-menu.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-edit-menu

program_settings 640 480
project="$work/edit.vpj2"
object() { # number, layer, focus line
  printf '[%s]\r\nlayer=%s\r\n%bframe=0,30\r\ngroup=1\r\n[%s.0]\r\neffect.name=図形\r\n[%s.1]\r\neffect.name=標準描画\r\n' "$1" "$2" "$3" "$1" "$1"
}
{
  printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\ncursor.frame=15\r\n' "$project"
  object 0 0 'focus=1\r\n'
  object 1 1 ''
} > "$project"

start_window_manager || fail "the window manager did not start"
start_program "$project"

log_count() { cat "$data"/Log/* 2>/dev/null | grep -cF "$1" || true; }
logged_times() { [ "$(log_count "$1")" -ge "$2" ]; }
# Sends keys to the main window once it has the input focus.
press() { xdotool windowactivate --sync "$window" key --clearmodifiers "$@"; }
# Saves over the project (Ctrl+S) and waits for the n-th save to be logged
# and the new file in place: the log line comes before the file written
# beside it is renamed into place (a new inode), and a file read in between
# is the old one.
save() {
  local inode; inode=$(stat -c %i "$project")
  save_n=$1
  saved_n() { logged_times "save project file : $project" "$save_n"; }
  shows_after saved_n press ctrl+s || fail "save $1 did not run: $(tail -5 "$data"/Log/*)"
  until_eval 'test "$(stat -c %i "$project" 2>/dev/null)" != "$inode"' || fail "save $1 did not put the file in place"
}
# The object sections of the saved project, without line ends.
objects() { sed -n '/^\[0\]/,$p' "$project" | tr -d '\r'; }

until_true logged_times "load project file : $project" 1 || fail "the project was not opened"
save 1
first=$(objects)
[[ "$first" == *"group=1"* ]] || fail "the objects were not grouped: $first"

# The Edit popup: File's label, then one step right. Its entries without
# the separators: 移動, cut, copy, paste, delete, split, duplicate, length,
# the two image copies, then the midpoint entry (the eleventh). Home selects
# the first; paste is greyed (nothing was copied) and passed by, so nine
# Downs reach the midpoint entry. Return runs it.
open_filled_file_popup || fail "the File popup did not fill"
popup_step Right
until_true popup_taller "$file_height" || fail "the Edit popup did not open: $(popup_height)"
xdotool key Home
for i in $(seq 9); do xdotool key Down; done
midpoint_added() { logged_times "create section frame=15 num=1" 1; }
shows_after midpoint_added xdotool key Return || fail "the midpoint entry did not run: $(tail -5 "$data"/Log/*)"
until_true windows_shown 1 || fail "the popups did not close"

ungrouped() { logged_times "clear group object" 1; }
shows_after ungrouped press ctrl+shift+g || fail "the ungroup entry did not run"
# Down steps the cursor to the next section boundary, the object's end: the
# preview shows frame 30; the save after it holds the cursor.
at_end() { logged_times "frame 30 shown at" 1; }
shows_after at_end press Down || fail "Down did not step the cursor: $(tail -5 "$data"/Log/*)"
cursor_saved() { tr -d '\r' < "$project" | grep '^cursor.frame=' || true; }
saves=2
save "$saves"
cursor=$(cursor_saved)
[ "$cursor" = "cursor.frame=30" ] || fail "the cursor did not step to the end: $cursor"
focus_object=$(sed -n '/^\[0\]/,/^\[0\.0\]/p' "$project" | tr -d '\r')
[[ "$focus_object" == *"frame=0,15,30"* ]] || fail "no midpoint at 15 in the focus object: $focus_object"
[[ "$focus_object" != *"group="* ]] || fail "the focus object kept its group: $focus_object"

# Two Ctrl+Z, each seen before the next.
one_undo() { logged_times "Undo:" 1; }
two_undos() { logged_times "Undo:" 2; }
shows_after one_undo press ctrl+z || fail "the first undo step did not run"
shows_after two_undos press ctrl+z || fail "the second undo step did not run"
save $((saves + 1))
restored=$(objects)
[ "$restored" = "$first" ] || fail "undo did not restore the objects:
--- first
$first
--- restored
$restored"

# The Display popup, three labels left of File (past Other and Settings),
# one entry taller than File. Its entries without the separators: the nine
# panels, the media explorer submenu, the two zoom submenus, the BPM grid,
# then the camera grid.
open_filled_file_popup || fail "the File popup did not fill"
popup_step Left 3
until_true popup_taller "$file_height" || fail "the Display popup did not open: $(popup_height)"
xdotool key Down Down Down Down Down Down Down Down Down Down Down Down Down Down
grid_off() { logged_times "set camera grid enable=0" 1; }
shows_after grid_off xdotool key Return || fail "the camera grid entry did not run"
until_true windows_shown 1 || fail "the Display popup did not close"

# The File popup's last entry ends the program, which keeps the switch.
quit_from_file_popup
grid=$(tr -d '\r' < "$data/velmo2.ini" | sed -n '/^\[Render.video\]/,/^\[/p' | grep '^CameraGrid=' || true)
[ "$grid" = "CameraGrid=0" ] || fail "the camera grid setting was not kept: $grid"
echo "edit menu: 1 passed, 0 failed"
