#!/usr/bin/env bash
# Installed scripts that hold their run where no hook reaches, in the real
# program on its own Xvfb screen with a window manager, with the scripts'
# time limit at 1 s. Each case is ENGINE KIND END [KEPT]: ENGINE the file
# kind (a current filter script runs on the engine with a compiler, an older
# one on the plain engine), KIND
#   ten  a figure on layer 1 whose script leaves a finalizer that never ends
#        where no hook reaches (of a proxy made by the engine's own
#        newproxy, found among the program's upvalues), ten figures above it
#        and a figure with a script that logs each draw on the top layer: a
#        click on the stuck object meanwhile, and the run is given up all the
#        same, told once in a box naming the object, the frame drawn without
#        it;
#   two  a figure on layer 1 whose script keeps an object whose finalizer
#        never ends (KEPT: a proxy's, one set in the files' shared metatable
#        through the registry, or one given to ffi.gc), and one on layer 2
#        whose script collects it and logs each draw: the cursor stepped on
#        frame by frame, the first script is told as stopped (its box
#        answered) and left out, the second drawn on every frame;
# END how the program is ended then: close (the window manager's close, a
# box answered first) or term (SIGTERM, a box of the ten objects' case left
# open). Either way the program ends with code 0 and the resume file written.
# Usage: script-stuck-objects.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-script-stuck
source "$(dirname "${BASH_SOURCE[0]}")/../support/timeline-test.sh"

cases=(
  "anm2 ten close"
  "anm ten term"
  "anm2 two term proxy"
  "anm two close proxy"
  "anm two term files"
  "anm2 two close cdata"
)
# A figure object on LAYER (from 0) running the installed filter NAME (none: a plain figure).
figure() {
  printf '[%s]\r\nlayer=%s\r\nframe=0,29\r\n[%s.0]\r\neffect.name=図形\r\n' "$1" "$1" "$1"
  if [ -n "${2:-}" ]; then
    printf '[%s.1]\r\neffect.name=%s\r\n[%s.2]\r\neffect.name=標準描画\r\n' "$1" "$2" "$1"
  else
    printf '[%s.1]\r\neffect.name=標準描画\r\n' "$1"
  fi
}
logged() { [ "$(log | grep -cF -- "$1")" -ge "${2:-1}" ]; }
box_told() { log | grep -A14 -F "show error dialog." | grep -F -- "$1" >/dev/null; }
start_window_manager || fail "the window manager did not start"
passed=0
for entry in "${cases[@]}"; do
  read -r kind objects end kept <<<"$entry"
  name="$objects$kind${kept:-}"
  rm -rf "$work/xdg"
  timeline_settings 800 600
  printf '[Edit]\r\nEditResume=1\r\nAutoBackup=0\r\n[Script]\r\nTimeLimit=1\r\n' >> "$data/velmo2.ini"
  mkdir -p "$data/Script"
  project="$work/$name.vpj2"
  if [ "$objects" = ten ]; then
    printf '%s\n' "debug_print('stuck started')" \
      "local function upvalue(f, name) for i = 1, 64 do local n, v = debug.getupvalue(f, i) if n == name or n == nil then return v end end end" \
      "local p = upvalue(newproxy, 'makeProxy')(true) getmetatable(p).__gc = function() while true do end end" \
      "p = nil collectgarbage()" > "$data/Script/stuck$kind.$kind"
    printf '%s\n' "debug_print('script drawn')" > "$data/Script/drawn$kind.$kind"
    { project_head
      figure 0 "stuck$kind"
      for layer in $(seq 1 10); do figure "$layer"; done
      figure 11 "drawn$kind"
    } > "$project"
    culprit="stuck$kind"
  else
    case "$kept" in
      proxy) printf '%s\n' "kept = newproxy(true)" "getmetatable(kept).__gc = function() while true do end end" ;;
      files) printf '%s\n' "debug.getregistry()['FILE*'].__gc = function() while true do end end" \
               "kept = io.open('/dev/null')" ;;
      cdata) printf '%s\n' "local ffi = require('ffi')" \
               "kept = ffi.gc(ffi.new('int[1]'), function() while true do end end)" ;;
    esac > "$data/Script/keeper$kind.$kind"
    printf '%s\n' "collectgarbage()" "obj.load('text', 'innocent ' .. obj.frame)" "debug_print('collector ' .. obj.frame)" \
      > "$data/Script/collector$kind.$kind"
    { project_head; figure 0 "keeper$kind"; figure 1 "collector$kind"; } > "$project"
    culprit="keeper$kind"
  fi
  # As start_on_timeline, with the window manager already there.
  GLIBC_TUNABLES=$(heap_setting) "$program" "$project" >"$work/out.txt" 2>&1 &
  app_pid=$!
  find_main() { find_window "^(Velmo Kirta2|$name\\.vpj2)"; }
  until_true find_main || fail "$entry: the main window did not appear: $(cat "$work/out.txt")"
  loaded() { log | grep -F "load project file" >/dev/null; }
  until_true loaded || fail "$entry: the project was not opened: $(log | tail -5)"
  until_true rows_placed || fail "$entry: the timeline never showed its rows: $(log | tail -5)"
  main=$window
  if [ "$objects" = ten ]; then
    until_true logged "stuck started" || fail "$entry: the script did not start: $(log | tail -5)"
    # A click on the stuck object while its run holds the frame.
    click_stuck() { xdotool mousemove "$(fx 15)" "$(ly 0)" click 1; }
    box_up() { windows_shown 2; }
    shows_after box_up click_stuck || fail "$entry: no box told of the give-up:$(visible_list) $(log | tail -5)"
    logged "was given up" || fail "$entry: the give-up is not logged: $(log | tail -5)"
    drawn_after() { log | sed -n '/was given up/,$p' | grep -F "script drawn" >/dev/null; }
    until_true drawn_after || fail "$entry: the frame was not drawn after the give-up: $(log | tail -5)"
    for part in "スクリプトを打ち切りました" "レイヤー1 / フレーム0 [$culprit]"; do
      box_told "$part" || fail "$entry: the box does not say '$part': $(log | grep -A14 -F 'show error dialog.')"
    done
  else
    shown() { logged "frame $1 shown at"; }
    right() { xdotool windowactivate --sync "$main" key --clearmodifiers Right 2>/dev/null || true; }
    box_up() { windows_shown 2; }
    until_true shown 0 || fail "$entry: frame 0 was never shown: $(log | tail -5)"
    # The cursor one frame on, each time the frame before is shown, until
    # the stop is told (the frame it falls in depends on when the collector
    # found the proxy).
    frame=0
    while ! box_up && [ "$frame" -lt 6 ]; do
      frame=$((frame + 1))
      right
      next() { shown "$frame" || box_up; }
      until_true next || fail "$entry: frame $frame was never shown: $(log | tail -5)"
    done
    until_true box_up || fail "$entry: no box told of the stop:$(visible_list) $(log | tail -5)"
    for part in "スクリプトを止めました" "実行時間の上限を超えました" "レイヤー1 / フレーム0 [$culprit]"; do
      box_told "$part" || fail "$entry: the box does not say '$part': $(log | grep -A14 -F 'show error dialog.')"
    done
    ! box_told "レイヤー2 / フレーム0 [collector$kind]" || fail "$entry: the collecting script was blamed: $(log | grep -A14 -F 'show error dialog.')"
    box=$(others)
    box_gone() { windows_shown 1; }
    press_return() { xdotool windowactivate --sync "$box" key Return 2>/dev/null || true; }
    shows_after box_gone press_return || fail "$entry: the box did not close"
    # One frame more: the collecting script goes on, nothing more is told.
    frame=$((frame + 1))
    last() { shown "$frame"; }
    shows_after last right || fail "$entry: frame $frame was never shown: $(log | tail -5)"
    for ((at = 0; at <= frame; at++)); do
      drawn_at() { logged "collector $at"; }
      until_true drawn_at || fail "$entry: the collecting script was not drawn at frame $at: $(log | tail -8)"
    done
    [ "$(log | grep -cF 'show error dialog.')" -eq 1 ] || fail "$entry: told more than once"
  fi
  if [ "$end" = close ]; then
    if [ "$objects" = ten ]; then
      box=$(others)
      box_gone() { windows_shown 1; }
      press_return() { xdotool windowactivate --sync "$box" key Return 2>/dev/null || true; }
      shows_after box_gone press_return || fail "$entry: the box did not close"
    fi
    close_request() { wmctrl -i -c "$main"; }
    shows_after program_exited close_request || fail "$entry: the program did not end after the close"
  else
    term() { kill -TERM "$app_pid"; }
    shows_after program_exited term || fail "$entry: the program did not end after SIGTERM"
  fi
  wait_program_end
  [ -f "$data/resume.vpj2" ] || fail "$entry: no resume file"
  grep -qF "effect.name=$culprit" "$data/resume.vpj2" || fail "$entry: the resume file lacks the project"
  passed=$((passed + 1))
done
echo "script stuck objects: 1 passed, 0 failed ($passed cases)"
