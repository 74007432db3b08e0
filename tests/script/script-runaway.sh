#!/usr/bin/env bash
# A project whose script filter never ends, in the real program with no time
# limit for scripts: the script runs on the render thread for good, and
# closing the window still ends the program, the close stopping the script.
# The same project with the time limit of the settings: the script is stopped
# with an error naming it, and the window closes as well.
# Usage: script-runaway.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-script-runaway

project="$work/runaway.vpj2"
{ small_scene_head; cat; } > "$project" <<'PROJECT'
[0]
layer=0
frame=0,29
[0.0]
effect.name=図形
[0.1]
effect.name=スクリプト制御
スクリプト=debug_print('runaway started')\nwhile true do end
[0.2]
effect.name=標準描画
PROJECT

start_window_manager || fail "the window manager did not start"
main_window_name='^(Velmo Kirta2|runaway\.vpj2)$'
log() { cat "$data"/Log/* 2>/dev/null; }
running() { log | grep -q "runaway started"; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Closes the window once the script runs, and waits (a generous minute, far
# above what the close needs) for the program to end.
close_while_running() {
  until_true running || fail "$1: the script did not start: $(log | tail -5)"
  wmctrl -i -c "$window"
  # Asked again while the program runs on (a request the busy window manager passed over).
  close_again() { ended || wmctrl -i -c "$window" 2>/dev/null || true; }
  awaited ended close_again || fail "$1: the program did not end after the close"
  wait_program_end
}

for limit in 0 1; do
  program_settings 800 600
  printf '[Script]\r\nTimeLimit=%s\r\n' "$limit" >> "$data/velmo2.ini"
  rm -rf "$data/Log"
  start_program "$project"
  if [ "$limit" -eq 0 ]; then
    close_while_running "no time limit"
    log | grep -q "script 'スクリプト制御' was stopped" || fail "no limit: the stop was not logged: $(log | tail -5)"
  else
    stopped() { log | grep -q "script 'スクリプト制御' ran longer than 1 s and was stopped"; }
    until_true stopped || fail "limit: the script was not stopped: $(log | tail -5)"
    close_while_running "limit"
  fi
done
echo "script runaway: 1 passed, 0 failed"
