#!/usr/bin/env bash
# A project whose script filter never ends, in the real program with no time
# limit for scripts: the script runs on the render thread for good, and
# closing the window still ends the program, the close stopping the script.
# The same project with the time limit of the settings: the script is stopped
# with an error naming it, and the window closes as well. A script that tries
# to leave a finalizer that never ends does not keep the program from ending.
# Usage: script-runaway.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-script-runaway

# Writes FILE: a figure on layer 1 run through the typed script SCRIPT.
script_project() {
  { small_scene_head
    printf '[0]\nlayer=0\nframe=0,29\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=スクリプト制御\n'
    printf 'スクリプト=%s\n[0.2]\neffect.name=標準描画\n' "$2"
  } > "$1"
}
project="$work/runaway.vpj2"
script_project "$project" "debug_print('runaway started')\\nwhile true do end"

start_window_manager || fail "the window manager did not start"
main_window_name='^(Velmo Kirta2|runaway\.vpj2|finalizer\.vpj2)$'
log() { cat "$data"/Log/* 2>/dev/null; }
running() { log | grep "runaway started" >/dev/null; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Closes the window once the script runs, and waits (a generous minute, far
# above what the close needs) for the program to end.
close_while_running() {
  until_true running || fail "$1: the script did not start: $(log | tail -5)"
  close_request() { wmctrl -i -c "$window"; }
  shows_after ended close_request || fail "$1: the program did not end after the close"
  wait_program_end
}

for limit in 0 1; do
  program_settings 800 600
  printf '[Script]\r\nTimeLimit=%s\r\n' "$limit" >> "$data/velmo2.ini"
  rm -rf "$data/Log"
  start_program "$project"
  if [ "$limit" -eq 0 ]; then
    close_while_running "no time limit"
    log | grep "script 'スクリプト制御' was stopped" >/dev/null || fail "no limit: the stop was not logged: $(log | tail -5)"
  else
    stopped() { log | grep "script 'スクリプト制御' ran longer than 1 s and was stopped" >/dev/null; }
    until_true stopped || fail "limit: the script was not stopped: $(log | tail -5)"
    # The user is told in a box: the object, the limit and the setting that lifts it; Return closes it.
    until_true windows_shown 2 || fail "limit: no box over the main window"
    boxed() { log | grep -A14 -F "show error dialog." | grep -F "$1" >/dev/null; }
    for part in "実行時間の上限を超えました" "Root / レイヤー1 / フレーム0 [スクリプト制御]" \
                "設定 > スクリプトの設定 > スクリプト実行時間の上限 [秒]"; do
      boxed "$part" || fail "limit: the box does not say '$part': $(log | grep -A14 -F "show error dialog.")"
    done
    key_to_other() {
      find_other "$window" || fail "no box to press Return in:$(visible_list)"
      xdotool windowactivate --sync "$other_window" key --clearmodifiers Return
    }
    one_window() { windows_shown 1; }
    shows_after one_window key_to_other || fail "limit: the box did not close"
    close_while_running "limit"
  fi
done
# A project script that tries to leave a finalizer that never ends, kept in a
# global until the program closes its states at exit: the program still ends.
finalizer="$work/finalizer.vpj2"
script_project "$finalizer" \
  "debug_print('runaway started')\\nkept = newproxy(true)\\ngetmetatable(kept).__gc = function() while true do end end"
program_settings 800 600
rm -rf "$data/Log"
start_program "$finalizer"
refused() { log | grep -F "newproxy is not allowed in a project's script" >/dev/null; }
until_true refused || fail "finalizer: the script was not refused: $(log | tail -5)"
# The refused call is told in a box, which Return closes.
until_true windows_shown 2 || fail "finalizer: no box names the refused call"
shows_after one_window key_to_other || fail "finalizer: the box did not close"
close_while_running "finalizer"
echo "script runaway: 1 passed, 0 failed"
