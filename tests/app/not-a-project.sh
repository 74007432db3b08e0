#!/usr/bin/env bash
# A file of random bytes with the project extension, named on the command
# line of the real program on its own Xvfb screen: the load-failure box
# shows, Ctrl+S afterwards asks for a new name (cancelled here) instead of
# writing over the file, and the file is unchanged byte for byte. Its
# unreadable lines are logged as a few warnings and a count.
# Usage: not-a-project.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-not-a-project

program_settings 640 480
target="$work/y.vpj2"
head -c 2000000 /dev/urandom > "$target"
cp "$target" "$work/original"

start_window_manager || fail "the window manager did not start"
cd "$work"
"$program" "$target" >"$work/out.txt" 2>&1 &
app_pid=$!
window=""
until_true find_window || fail "the main window did not appear"
log_has() { grep -qF -- "$1" "$data"/Log/* 2>/dev/null; }

# The box over the main window tells the user; Return closes it.
until_true windows_shown 2 || fail "no box over the main window"
# A key to the window besides the main one, pressed once.
key_to_other() {
  find_other "$window" || fail "no window besides the main one for $1:$(visible_list)"
  xdotool windowactivate --sync "$other_window" key --clearmodifiers "$1"
}
one_window() { windows_shown 1; }
shows_after one_window key_to_other Return || fail "the box did not close:$(visible_list)"

# Ctrl+S on the main window: the project has no file, so the save dialog comes.
save_dialog() { windows_shown 2 && find_named '^Save As$'; }
save_key() { xdotool windowactivate --sync "$window"; xdotool key --clearmodifiers ctrl+s; }
shows_after save_dialog save_key || fail "Ctrl+S showed no save dialog"
cmp -s "$target" "$work/original" || fail "the file was overwritten"
shows_after one_window key_to_other Escape || fail "the save dialog did not close"

wmctrl -i -c "$window"
wait_program_end
cmp -s "$target" "$work/original" || fail "the file was overwritten"
log_has "show error dialog." || fail "no error box was logged"
grep -A1 -F "show error dialog." "$data"/Log/* | grep -F "プロジェクトの読み込みに失敗しました" >/dev/null ||
  fail "the box shown was not the load failure: $(grep -A1 -F "show error dialog." "$data"/Log/*)"
! grep -qF "y.vpj2" "$data/history.ini" 2>/dev/null || fail "the file entered the recent list"
illegal=$(grep -c "ini file line illegal format" "$data"/Log/* || true)
[ "$illegal" -le 11 ] || fail "$illegal warnings for the unreadable lines"
echo "not a project: 1 passed, 0 failed"
