#!/usr/bin/env bash
# The real save dialog on its own Xvfb screen with a window manager: a name
# typed without extension gets the default one, the existing file is
# questioned in a real box, and Yes returns its path.
# Usage: save-dialog.sh PROBE   (run on a screen of its own)
set -euo pipefail
probe=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../../support/window-test.sh" velmo-save
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2; echo "0 passed, 1 failed"; exit 1; }

start_window_manager || fail "the window manager did not start"

touch "$work/clip.vpj2"
# No session bus to reach: the chooser's settings stay in memory, without a
# warning on the error output. The probe writes the arrival of each key to
# its output.
mkdir -p "$work/run"
input_log="$work/out.txt"
env -u DBUS_SESSION_BUS_ADDRESS -u GSETTINGS_BACKEND XDG_RUNTIME_DIR="$work/run" \
  "$probe" save "$work/clip" >"$work/out.txt" 2>&1 &
app_pid=$!

# Return in the window shown.
return_in_shown() { xdotool windowactivate --sync "$shown" key --clearmodifiers Return; }

until_true find_window "^Save As\$" || fail "no window named Save As"
shown=$window  # the chooser: its name field holds "clip"
gone() { ! find_named '^Save As$' "" - || [ "$found_window" != "$shown" ]; }
shows_after gone return_in_shown || fail "the chooser stayed open"
until_true find_window "^Save As\$" || fail "no overwrite question"
shown=$window  # the overwrite question: Yes is the default
shows_after program_exited return_in_shown || fail "the overwrite question stayed open: $(cat "$work/out.txt")"
wait_program_end
grep -qx "chosen: $work/clip.vpj2" "$work/out.txt" || fail "unexpected result: $(cat "$work/out.txt")"
! grep -qi "dconf\|GLib-GIO" "$work/out.txt" || fail "settings-store warnings: $(grep -i "dconf\|GLib-GIO" "$work/out.txt" | head -3)"
echo "1 passed, 0 failed"
