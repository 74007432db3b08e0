#!/usr/bin/env bash
# Input that comes while a popup of the menu bar opens acts on it, in the real
# program on its own Xvfb screen with a window manager. A click on the
# Settings label is followed in the same xdotool command by End and Return:
# the language dialog (the popup's last entry) must open. Opening the popup
# reads the clipboard, which another program (the clipboard owner) holds: it
# keeps that read waiting until the program has received the keys, so they
# always come while the popup is being filled. Made on the first opening
# after the start, and on the first after each language switch (to English
# and back to the built-in texts), when the bar was built anew.
# Usage: menu-input.sh PROGRAM CLIPBOARD_OWNER   (run on a screen of its own)
set -euo pipefail
program=$1
owner=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-menu-input
program_settings 900 700
log() { cat "$data"/Log/* 2>/dev/null || true; }

start_window_manager || fail "the window manager did not start"
mkfifo "$work/owner.in"
"$owner" <"$work/owner.in" >"$work/owner.txt" 2>&1 &
pids+=("$!")
# Held open for writing until the test ends: the owner ends when it closes.
exec 7>"$work/owner.in"
owner_ready() { grep -q '^ready$' "$work/owner.txt"; }
until_true owner_ready || fail "the clipboard owner did not start: $(cat "$work/owner.txt")"
asked() { grep -c '^asked$' "$work/owner.txt" || true; }

start_program
until_true painted || fail "the main window did not draw its panels"

source "$(dirname "${BASH_SOURCE[0]}")/language-dialog.sh"
# The Settings label (設定 or Settings: x 170 lies on both), End and Return
# at once, the clipboard read held until the keys have come: the dialog
# titled as given must open.
settings_end_return() {
  local title=$1 mark before
  until_true windows_shown 1 || fail "a window stayed open before the click:$(visible_list)"
  mark=$(inputs_received)
  before=$(asked)
  echo hold >&7
  xdotool mousemove --window "$window" 170 10 click 1 key End Return
  asked_again() { [ "$(asked)" -gt "$before" ]; }
  until_true asked_again || fail "opening the Settings popup did not read the clipboard"
  keys_in() { input_log | grep '\] input: ' | tail -n +$((mark + 1)) | grep 'key release Return' >/dev/null; }
  until_true keys_in || fail "the program never received the keys: $(input_log | grep '\] input: ' | tail -6)"
  echo answer >&7
  opened() { find_dialog "$title"; }
  until_true opened || fail "$2: the click and End Return opened no \"$title\":$(visible_list) $(input_log | grep '\] input: ' | tail -6)"
  echo "ok: $2"
}

settings_end_return "言語の設定" "the first opening after the start"
choose_language End "言語の設定"
settings_end_return "Language settings" "the first opening after the switch to English"
choose_language Home "Language settings"
settings_end_return "言語の設定" "the first opening after the switch back"
escape_dialog() { find_dialog "言語の設定" || fail "no dialog to press Escape in"; xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape; }
gone() { dialog_gone "言語の設定"; }
shows_after gone escape_dialog || fail "the dialog stayed after Escape"
echo "menu input: 1 passed, 0 failed"
