#!/usr/bin/env bash
# Close requests to the real program on its own Xvfb screen with a window
# manager. "tip": one sent while a tool tip shows ends the program (the tip
# goes when the pointer leaves the window). "starts N": N programs started
# one after another each end on the one close request sent as soon as their
# window shows. Each request is sent once.
# Usage: close-requests.sh PROGRAM tip|starts N   (run on a screen of its own)
set -euo pipefail
program=$1
part=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-close-requests

program_settings 900 700
start_window_manager || fail "the window manager did not start"
log() { cat "$data"/Log/* 2>/dev/null || true; }

close_window() { wmctrl -i -c "$window"; }
# The one close request, and the program's end with code 0.
close_and_wait() {
  shows_after program_exited close_window || fail "$1: the program did not end: $(tail -5 "$work/out.txt")"
  wait_program_end
}
# A tip of the program shows: a shown window of its own besides the main
# one, one line high.
tip_shown() { local h; h=$(popup_height); [ -n "$h" ] && [ "$h" -lt 40 ]; }
no_tip() { ! tip_shown; }
# Rests the pointer on the play button, coming from the window's middle.
hover_play() {
  local place bsize bx by bw bh
  read -r _ _ _ place bsize _ <<<"$buttons"
  bx=${place%%,*}; by=${place#*,}; bw=${bsize%x*}; bh=${bsize#*x}; bh=${bh%,}
  xdotool mousemove 400 300 sleep 0.5 mousemove $((bx + bw / 2 - 2)) $((by + bh / 2)) mousemove $((bx + bw / 2)) $((by + bh / 2))
}

if [ "$part" = tip ]; then
  # 1. The pointer leaving the window takes the tip with it.
  start_program
  until_true buttons_placed || fail "the playback bar never showed its buttons"
  hover_play
  until_true tip_shown || fail "no tip showed over the play button:$(visible_list)"
  xdotool mousemove 1200 1000
  until_true no_tip || fail "the tip stayed after the pointer left the window:$(visible_list)"
  echo "ok: the tip goes when the pointer leaves"

  # 2. A close request while the tip shows ends the program.
  hover_play
  until_true tip_shown || fail "no tip showed over the play button again:$(visible_list)"
  close_and_wait "a close while a tip shows"
  echo "ok: a close while a tip shows"
else
  # 3. Starts, each ended by the one close request sent once its window shows.
  started=$SECONDS
  for i in $(seq "$3"); do
    start_program
    close_and_wait "start $i"
  done
  echo "ok: $3 starts each ended by their close request ($((SECONDS - started)) s)"
fi
echo "close requests: 1 passed, 0 failed"
