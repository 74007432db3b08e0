#!/usr/bin/env bash
# How long a value drag takes to be handled beside a script a limit stopped:
#   bench/script-stopped-drag.sh [SECONDS]
# In the program on a virtual screen with a window manager, a figure whose
# typed script control loops is stopped by the time limit (SECONDS, 5 by
# default, the settings' default); its box is answered and the object chosen.
# Then its X value is dragged in the settings panel: one step, and then six
# steps, each followed by Ctrl+S. The save is handled after the drag's steps
# (the window takes its input in order), so the time from the first step to
# the save's log line is the time the steps took to be handled. Printed with
# the machine's load beside each figure.
# Then the program is started again with a limit of 30 s and the same script
# running its first run: X is dragged in six steps while the run loops, timed the same way (a build whose gestures wait for
# the run shows about the limit; its box is answered once it shows).
# VELMO_STOPPED_DRAG_BUILD names the build folder to measure (its bin/velmo2
# and its screen query tool; build/release by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
limit="${1:-5}"
build="${VELMO_STOPPED_DRAG_BUILD:-$root/build/release}"

if [ -z "${VELMO_STOPPED_DRAG_SCREEN:-}" ]; then
  if [ -z "${VELMO_STOPPED_DRAG_BUILD:-}" ]; then
    if [ ! -f "$build/build.ninja" ]; then
      bash "$root/scripts/setup.sh" release >/dev/null
    else
      cmake --build "$build" --target velmo2 velmo_data bench_screen_query >/dev/null
    fi
  fi
  VELMO_STOPPED_DRAG_SCREEN=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

program="$build/bin/velmo2"
if [ -z "${VELMO_SCREEN_QUERY:-}" ]; then
  for tool in "$build/bench/bench_screen_query" "$build/tests/bin/velmo_screen_query"; do
    [ -x "$tool" ] && export VELMO_SCREEN_QUERY="$tool" && break
  done
fi
source "$root/scripts/test-env.sh"
source "$root/tests/support/settings-test.sh" velmo-stopped-drag
echo "build: $build"
load() { uptime | sed 's/.*load/load/'; }

program_settings 1200 800
tall_settings_panel
printf '[Script]\r\nTimeLimit=%s\r\n' "$limit" >> "$data/velmo2.ini"
project="$work/stopped.vpj2"
square_project <<'PROJECT'
X=0.00
PROJECT
awk '$0=="[0.1]" { print; print "effect.name=スクリプト制御"; print "スクリプト=while true do end"; print "[0.2]"; next }
  { print }' "$project" > "$project.new" && mv "$project.new" "$project"
start_settings_program
stopped() { logged "ran longer than $limit s and was stopped"; }
until_true stopped || fail "the script was not stopped: $(log | tail -5)"
box_up() { find_other "$window"; }
until_true box_up || fail "no box told the stop"
xdotool windowactivate --sync "$other_window" key --clearmodifiers Return
one_window() { windows_shown 1; }
until_true one_window || fail "the box did not close"
choose_object "number row \[X\] value"

# Drags X by STEPS steps of 10 pixels from where its value was last drawn,
# saves, and prints the time from the first step to the save's log line.
drag_and_save() {
  local steps=$1 beside=${2:-a stopped script} x y w h i before start
  read -r x y w h <<<"$(place "number row \[X\] value")"
  before=$(count "save project file")
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) mousedown 1
  start=$EPOCHREALTIME
  for ((i = 1; i <= steps; i++)); do xdotool mousemove --sync $((x + w / 2 + 10 * i)) $((y + h / 2)); done
  xdotool mouseup 1
  key ctrl+s
  saved_now() { [ "$(count "save project file")" -gt "$before" ]; }
  # A build whose steps wait for the run may show the run's stop in a box
  # that takes the save's key: the drag is then told as not handled.
  if ! until_true saved_now; then
    awk -v n="$steps" -v b="$beside" -v s="$start" -v e="$EPOCHREALTIME" -v l="$(load)" \
      'BEGIN { printf "%d-step drag of X beside %s: its save not handled within %.0f s; %s\n", n, b, e - s, l }'
    return 0
  fi
  awk -v n="$steps" -v s="$start" -v e="$EPOCHREALTIME" -v l="$(load)" \
    -v b="$beside" 'BEGIN { printf "%d-step drag of X beside %s, handled (to the save after it): %.2f s; %s\n", n, b, e - s, l }'
}
drag_and_save 1
drag_and_save 6

kill -KILL "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
rm -rf "$work/xdg"
program_settings 1200 800
tall_settings_panel
printf '[Script]\r\nTimeLimit=30\r\n' >> "$data/velmo2.ini"
main_window_name="^(Velmo Kirta2|stopped\\.vpj2.*)\$"
start_program "$project"
until_eval 'test -n "$(place "object list rows")"' || fail "the object list never showed its rows"
# The saved project keeps the object chosen: its settings show.
row_shown() { [ -n "$(place "number row \[X\] value")" ]; }
until_true row_shown || fail "the chosen object's settings never showed"
if find_other "$window"; then
  xdotool windowactivate --sync "$other_window" key --clearmodifiers Return
  until_true one_window || fail "the box did not close"
fi
drag_and_save 6 "a script in its first run"
echo "script stopped drag: done"
