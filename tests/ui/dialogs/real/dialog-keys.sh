#!/usr/bin/env bash
# Real dialogs on their own Xvfb screen with a window manager, driven by
# keys: a question and the save dialog dismissed with Escape leave no GTK
# complaint behind, the frame-length dialog answers through its OK and
# Cancel buttons, Enter accepts and Escape cancels the first time wherever
# the focus is, and a save dialog opens where the last one chose.
# Usage: dialog-keys.sh PROBE   (run under xvfb-run -a)
set -euo pipefail
probe=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../../support/window-test.sh" velmo-dialog-keys
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2; echo "0 passed, 1 failed"; exit 1; }

start_window_manager || fail "the window manager did not start"
# The probe writes the arrival of each key to its output.
input_log="$work/out.txt"

# Runs the probe with the arguments, waits for its window named $1, activates
# it once its picture holds still (drawn, its focus shown) and presses the
# keys that follow "--" once; then waits for the probe's end. The dialog's
# stillness before them is what they wait for.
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
  ended() { ! kill -0 "$app_pid" 2>/dev/null; }
  shows_after ended xdotool key --clearmodifiers "$@" || fail "the $name window stayed after: $*"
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
# Enter and Escape, the first time, wherever the focus is: a field, a
# focused button (Enter presses it), a drop-down list. Each a line: the
# probe's window | its arguments | the keys | what it prints then.
while IFS='|' read -r -u 3 name args keys expected; do
  # shellcheck disable=SC2086
  run_probe "$name" $args -- $keys
  grep -qx "$expected" "$work/out.txt" || fail "$name, $keys: wanted '$expected': $(cat "$work/out.txt")"
  echo "ok: $name, $keys"
done 3<<'CASES'
probe-length|length 12|Return|frames: 12
probe-length|length 12|Tab Return|frames: 12
probe-length|length 12|Tab Tab Return|frames: 12
probe-length|length 12|Tab Tab Tab Return|cancelled
probe-length|length 12|Escape|cancelled
probe-avi|avi|Return|formats: YUY2 PCM16bit
probe-avi|avi|Tab Return|formats: YUY2 PCM16bit
probe-avi|avi|Escape|cancelled
CASES
# A save dialog without a path opens in the folder of the file last chosen in it.
mkdir -p "$work/chosen"
"$probe" save-twice "$work/chosen/clip" >"$work/out.txt" 2>&1 &
app_pid=$!
until_true find_window "^Save As\$" || fail "no save dialog"
first=$window
second() { find_window "^Save As\$" && [ "$window" != "$first" ]; }
# Return in the first dialog.
return_in_first() { xdotool windowactivate --sync "$first" key --clearmodifiers Return; }
shows_after second return_in_first || fail "no second save dialog: $(cat "$work/out.txt")"
# The name typed over what the dialog offers, and Return, saves at once.
saved() { grep -q "^chosen: .*/next.vpj2" "$work/out.txt"; }
type_next() {
  xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+a
  xdotool type --clearmodifiers next
  xdotool key --clearmodifiers Return
}
shows_after saved type_next || fail "the second save dialog saved nothing: $(cat "$work/out.txt")"
wait_program_end
grep -qx "chosen: $work/chosen/next.vpj2" "$work/out.txt" || fail "the second dialog chose elsewhere: $(cat "$work/out.txt")"
echo "1 passed, 0 failed"
