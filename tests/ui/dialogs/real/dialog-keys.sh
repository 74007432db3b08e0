#!/usr/bin/env bash
# Real dialogs on their own Xvfb screen with a window manager, driven by
# keys: a question and the save dialog dismissed with Escape leave no GTK
# complaint behind, the frame-length dialog answers through its OK and
# Cancel buttons, and a save dialog opens where the last one chose.
# Usage: dialog-keys.sh PROBE   (run under xvfb-run -a)
set -euo pipefail
probe=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../../support/window-test.sh" velmo-dialog-keys
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2; echo "0 passed, 1 failed"; exit 1; }

start_window_manager || fail "the window manager did not start"

# Runs the probe with the arguments, waits for its window named $1, activates
# it once its picture holds still (drawn, its focus shown) and presses the
# keys that follow "--"; then waits for the probe's end. Keys that are one
# Escape are pressed again while the window stays: one the busy dialog
# passed over cancels nothing. Other keys are not (a Tab taken twice moves
# elsewhere); the dialog's stillness before them is what they wait for.
run_probe() {
  local name=$1
  shift
  local args=()
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  "$probe" "${args[@]}" >"$work/out.txt" 2>&1 &
  app_pid=$!
  until_true find_window "^$name\$" || fail "no window named $name"
  xdotool windowactivate --sync "$window"
  wait_settled "$work/dialog.png"
  xdotool key --clearmodifiers "$@"
  ended() { ! kill -0 "$app_pid" 2>/dev/null; }
  escape_again() {
    kill -0 "$app_pid" 2>/dev/null || return 0
    xdotool windowactivate --sync "$window" 2>/dev/null && xdotool key --clearmodifiers Escape || true
  }
  if [ "$*" = Escape ]; then
    awaited ended escape_again || fail "the $name window stayed after: $*"
  else
    until_true ended || fail "the $name window stayed after: $*"
  fi
  wait_program_end
}
no_complaint() { ! grep -q "CRITICAL" "$work/out.txt" || fail "GTK complained: $(cat "$work/out.txt")"; }

run_probe probe-box box -- Escape
grep -qx "answer: 2" "$work/out.txt" || fail "Escape did not cancel the question: $(cat "$work/out.txt")"
no_complaint

mkdir -p "$work/folder"
run_probe "Save As" save "$work/folder/clip" -- Escape
grep -qx "cancelled" "$work/out.txt" || fail "Escape did not cancel the save dialog"
no_complaint

# The focus starts in the seconds field: two Tabs reach OK, three Cancel.
run_probe probe-length length 12 -- Tab Tab Tab space
grep -qx "cancelled" "$work/out.txt" || fail "Cancel did not cancel: $(cat "$work/out.txt")"
run_probe probe-length length 12 -- Tab Tab space
grep -qx "frames: 12" "$work/out.txt" || fail "OK did not confirm: $(cat "$work/out.txt")"
run_probe probe-length length 12 -- Tab Return
grep -qx "frames: 12" "$work/out.txt" || fail "Enter in a field did not confirm: $(cat "$work/out.txt")"
# A save dialog without a path opens in the folder of the file last chosen in it.
mkdir -p "$work/chosen"
"$probe" save-twice "$work/chosen/clip" >"$work/out.txt" 2>&1 &
app_pid=$!
until_true find_window "^Save As\$" || fail "no save dialog"
first=$window
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers Return
second() { find_window "^Save As\$" && [ "$window" != "$first" ]; }
# Return again in the first dialog while it stays (the name field's
# completion or the busy dialog took the key).
return_in_first() {
  xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | grep -qx "$first" || return 0
  xdotool windowactivate --sync "$first" 2>/dev/null && xdotool key --clearmodifiers Return || true
}
awaited second return_in_first || fail "no second save dialog: $(cat "$work/out.txt")"
# The name is typed again (over what an earlier round left) until a round's
# Return comes after it and saves: keys that come before the dialog takes
# them are lost on a busy machine.
saved() { grep -q "^chosen: .*/next.vpj2" "$work/out.txt"; }
typed_and_saved() {
  xdotool windowactivate --sync "$window" 2>/dev/null && xdotool key --clearmodifiers ctrl+a &&
    xdotool type --clearmodifiers next && xdotool key --clearmodifiers Return || true
  local i
  for i in $(seq 50); do saved && return 0; sleep 0.1; done
  return 1
}
until_true typed_and_saved || fail "the second save dialog saved nothing: $(cat "$work/out.txt")"
wait_program_end
grep -qx "chosen: $work/chosen/next.vpj2" "$work/out.txt" || fail "the second dialog chose elsewhere: $(cat "$work/out.txt")"
echo "1 passed, 0 failed"
