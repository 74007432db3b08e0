#!/usr/bin/env bash
# An installed script that keeps a userdata whose finalizer never ends in a
# global, on each engine, in the real program on its own Xvfb screen: closing
# the window ends the program (code 0), with the resume file and the settings
# written and the script named once in the log. A proxy's finalizer runs as
# the state closes under the scripts' time limit, which stops it; one set in
# the files' shared table through the registry, with no time limit set,
# holds the close until the program's own limit ends it.
# Usage: script-finalizer-exit.sh PROGRAM   (run under xvfb-run -a)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-script-finalizer

start_window_manager || fail "the window manager did not start"
log() { cat "$data"/Log/* 2>/dev/null || true; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
close_request() { wmctrl -i -c "$window"; }

# Cases: the script's file (a current filter script runs on the engine with a
# compiler, an older one on the plain engine), the time limit of the settings
# (0: none), the limit the log names, and what keeps the finalizer.
cases=(
  "gcloopjit.anm2 1 1000 proxy"
  "gcloopplain.anm 1 1000 proxy"
  "gcfilesjit.anm2 0 10000 files"
  "gcfilesplain.anm 0 10000 files"
)
passed=0
for entry in "${cases[@]}"; do
  read -r file limit limit_ms kind <<<"$entry"
  name=${file%.*}
  rm -rf "$work/xdg"
  program_settings 640 480
  printf '[Edit]\r\nEditResume=1\r\n[Script]\r\nTimeLimit=%s\r\n' "$limit" >> "$data/velmo2.ini"
  mkdir -p "$data/Script"
  if [ "$kind" = proxy ]; then
    keep="if not kept then kept = newproxy(true) getmetatable(kept).__gc = function() while true do end end end"
  else
    keep="if not kept then debug.getregistry()['FILE*'].__gc = function() while true do end end kept = io.open('/dev/null') end"
  fi
  printf '%s\n' "$keep" "debug_print('finalizer kept')" > "$data/Script/$file"
  project="$work/$name.vpj2"
  { small_scene_head
    printf '[0]\nlayer=0\nframe=0,29\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=%s\n[0.2]\neffect.name=標準描画\n' "$name"
  } > "$project"
  main_window_name="^(Velmo Kirta2|$name\\.vpj2)\$"
  start_program "$project"
  kept() { log | grep -F "finalizer kept" >/dev/null; }
  until_true kept || fail "$name: the script did not run: $(log | tail -5)"
  shows_after ended close_request || fail "$name: still running after the close: $(log | tail -5)"
  wait_program_end
  if [ "$kind" = proxy ]; then
    told=$(log | grep -cF "closing a script state: script '$name' ran longer than $limit s and was stopped" || true)
    [ "$told" -eq 1 ] || fail "$name: the stop was told $told times: $(log | tail -5)"
    ! log | grep -F "exit without teardown" >/dev/null || fail "$name: the program ended from the watchdog: $(log | tail -5)"
  else
    told=$(log | grep -cF "closing the script engines did not end within $limit_ms ms: a finalizer left by script '$name' never ended" || true)
    [ "$told" -eq 1 ] || fail "$name: the script was told $told times: $(log | grep -F 'App::shutdown' || log | tail -5)"
    log | grep -F "exit without teardown" >/dev/null || fail "$name: the program did not end from the watchdog: $(log | tail -5)"
  fi
  [ -f "$data/resume.vpj2" ] || fail "$name: no resume file"
  grep -qF "effect.name=$name" "$data/resume.vpj2" || fail "$name: the resume file lacks the project"
  tr -d '\r' < "$data/velmo2.ini" | grep -x 'EditResume=1' >/dev/null || fail "$name: the settings were not written"
  tr -d '\r' < "$data/velmo2.ini" | grep -x "TimeLimit=$limit" >/dev/null || fail "$name: the settings lack the script group"
  tr -d '\r' < "$data/velmo2.ini" | grep -x 'HistoryFileMax=10' >/dev/null || fail "$name: the settings lack the edit group"
  grep -qF "$name.vpj2" "$data/history.ini" || fail "$name: the recent list was not written"
  [ ! -e "$data/running.pid" ] || fail "$name: the run was not recorded as ended"
  passed=$((passed + 1))
done
echo "script finalizer exit: 1 passed, 0 failed ($passed cases)"
