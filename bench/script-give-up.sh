#!/usr/bin/env bash
# What a script run given up costs afterwards, on each engine:
#   bench/script-give-up.sh [SECONDS]
# In the release program on a virtual screen with a window manager, a scene
# of figures: the lowest layer's runs an installed script that prints a line
# each time it is drawn, the next one's an installed script that waits in
# the open of a pipe nobody writes to, where no hook reaches, which the
# render side gives up past the time limit (1 s here, so 6 s),
# and ten or thirty plain figures follow on the layers above. Printed for
# each engine (a current script file runs on the engine with a compiler, an
# older one on the plain engine) and each number of figures:
# - the time from the start of the stuck run (a line it prints first) to
#   the give-up (its log line);
# - the time from the give-up to the next line of the other script, as the
#   frame is drawn again without what was given up; each log line is
#   stamped as it reaches the log file;
# - the program's CPU over the SECONDS (default 60) after the give-up, in
#   seconds and as a share of one core.
# Then, through bench_export, the export to AVI of a 30-frame text object
# "abc<?while true do end?>def" (the default time limit, 5 s): the inline
# block runs on the engine with a compiler, the only one inline text uses;
# for the plain engine the same loop runs as an installed older-format filter
# on a 30-frame text object. Then the export of the stuck scene with ten and
# with thirty figures following (the default time limit: a give-up at 10 s).
# The machine's load is printed beside each figure.
# VELMO_GIVE_UP_BUILD names another release build folder to measure (its
# bin/velmo2, bench/bench_export and bench/bench_screen_query).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${VELMO_GIVE_UP_BUILD:-$root/build/release}"

if [ -z "${VELMO_GIVE_UP_SCREEN:-}" ]; then
  if [ -z "${VELMO_GIVE_UP_BUILD:-}" ]; then
    if [ ! -f "$build/build.ninja" ]; then
      bash "$root/scripts/setup.sh" release >/dev/null
    else
      cmake --build "$build" --target velmo2 velmo_data bench_export bench_screen_query >/dev/null
    fi
  fi
  VELMO_GIVE_UP_SCREEN=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

program="$build/bin/velmo2"
export VELMO_SCREEN_QUERY="$build/bench/bench_screen_query"
source "$root/scripts/test-env.sh"
source "$root/tests/support/window-test.sh" velmo-give-up
start_window_manager || fail "the window manager did not start"
echo "build: $build"
load() { uptime | sed 's/.*load/load/'; }
ticks=$(getconf CLK_TCK)
# The program's user and system CPU so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

# The stuck scene: the script printing its draws on layer 1, the stuck one
# on layer 2, then COUNT plain figures.
stuck_project() {
  small_scene_head
  printf '[0]\nlayer=0\nframe=0,29\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=drawn\n[0.2]\neffect.name=標準描画\n'
  printf '[1]\nlayer=1\nframe=0,29\n[1.0]\neffect.name=図形\n[1.1]\neffect.name=stuck\n[1.2]\neffect.name=標準描画\n'
  for ((i = 2; i < $1 + 2; i++)); do
    printf '[%d]\nlayer=%d\nframe=0,29\n[%d.0]\neffect.name=図形\n[%d.1]\neffect.name=標準描画\n' "$i" "$i" "$i" "$i"
  done
}
# Its run waits in the open of a pipe nobody writes to, where no hook reaches.
mkfifo "$work/blocking"
stuck_script() {
  printf '%s\n' "debug_print('stuck started')" "io.open('$work/blocking'):read('*a')"
}

for run in "jit 10" "jit 30" "plain 10" "plain 30"; do
  read -r engine count <<<"$run"
  [ "$engine" = jit ] && extension=anm2 || extension=anm
  rm -rf "$work/xdg"
  program_settings 640 360
  printf '[Script]\r\nTimeLimit=1\r\n' >> "$data/velmo2.ini"
  mkdir -p "$data/Script"
  printf '%s\n' "debug_print('script drawn')" > "$data/Script/drawn.$extension"
  stuck_script > "$data/Script/stuck.$extension"
  project="$work/give-up-$engine-$count.vpj2"
  stuck_project "$count" > "$project"
  main_window_name="^(Velmo Kirta2|give-up-$engine-$count\\.vpj2)\$"
  start_program "$project"
  # Each line of the log file as it arrives, after the time it arrived.
  log_file() { ls "$data"/Log/*.log 2>/dev/null | head -1; }
  until_true test -n "$(log_file)" || fail "$engine: no log file"
  stamped="$work/stamped-$engine.txt"
  : > "$stamped"
  tail -n +1 --pid="$app_pid" -F "$(log_file)" 2>/dev/null | while IFS= read -r line; do
    printf '%s %s\n' "$EPOCHREALTIME" "$line"
  done >> "$stamped" &
  pids+=($!)
  given_up() { grep -q "was given up" "$stamped"; }
  until_true given_up || fail "$engine, $count figures: nothing was given up: $(tail -5 "$stamped")"
  awk -v e="$engine" -v c="$count" -v l="$(load)" '/stuck started/ && !s { s = $1 } s && /was given up/ {
      printf "%s, %d figures after it: stuck run started to its give-up: %.1f s; %s\n", e, c, $1 - s, l; exit }' "$stamped"
  start_ticks=$(cpu_ticks)
  start_time=$EPOCHREALTIME
  drawn_after() {
    awk '/was given up/ && !g { g = $1 } g && /script drawn/ { print $1; exit }' "$stamped" | grep -q .
  }
  until_true drawn_after || fail "$engine: the other script was not drawn after the give-up: $(tail -5 "$stamped")"
  awk -v e="$engine, $count figures" -v l="$(load)" '/was given up/ && !g { g = $1 } g && /script drawn/ {
      printf "%s: give-up to the next script drawn: %.1f ms; %s\n", e, ($1 - g) * 1000, l; exit }' "$stamped"
  nap "$seconds"
  used=$(( $(cpu_ticks) - start_ticks ))
  awk -v e="$engine, $count figures" -v u="$used" -v t="$ticks" -v s="$start_time" -v n="$EPOCHREALTIME" -v l="$(load)" \
    'BEGIN { w = n - s; printf "%s: CPU in the %.0f s after the give-up: %.2f s (%.1f %% of a core); %s\n", e, w, u / t, 100 * u / t / w, l }'
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
done

# The export of a 30-frame text object whose inline block loops.
text_project() {
  small_scene_head
  printf '[0]\nlayer=0\nframe=0,29\n[0.0]\neffect.name=テキスト\nサイズ=34.00\nフォント=DejaVu Sans\n'
  printf 'テキスト=%s\n' "$1"
  [ -n "$2" ] && printf '[0.1]\neffect.name=%s\n[0.2]\n' "$2" || printf '[0.1]\n'
  printf 'effect.name=標準描画\n'
}
mkdir -p "$work/scripts"
printf '%s\n' "while true do end" > "$work/scripts/loop.anm"
text_project 'abc<?while true do end?>def' "" > "$work/inline.vpj2"
text_project 'abcdef' loop > "$work/plain.vpj2"
for entry in "jit inline.vpj2" "plain plain.vpj2"; do
  read -r engine file <<<"$entry"
  before=$(load)
  start=$EPOCHREALTIME
  code=0
  VELMO_EXPORT_SCRIPTS="$work/scripts" "$build/bench/bench_export" "$work/$file" 0 "$work/$engine.avi" \
    > "$work/export-$engine.txt" 2>&1 || code=$?
  awk -v e="$engine" -v s="$start" -v n="$EPOCHREALTIME" -v c="$code" -v b="$before" -v l="$(load)" \
    -v last="$(tail -1 "$work/export-$engine.txt")" \
    'BEGIN { printf "%s: 30-frame export with a looping script: %.1f s (exit %d, %s); before: %s, after: %s\n", e, n - s, c, last, b, l }'
done
# The export of the stuck scene, ten and thirty figures following the stuck
# one, its scripts installed in the export's script folder.
for run in "jit 10" "jit 30" "plain 10" "plain 30"; do
  read -r engine count <<<"$run"
  [ "$engine" = jit ] && extension=anm2 || extension=anm
  rm -rf "$work/stuck-scripts"
  mkdir -p "$work/stuck-scripts"
  printf '%s\n' "debug_print('script drawn')" > "$work/stuck-scripts/drawn.$extension"
  stuck_script > "$work/stuck-scripts/stuck.$extension"
  stuck_project "$count" > "$work/stuck-$engine-$count.vpj2"
  before=$(load)
  start=$EPOCHREALTIME
  code=0
  VELMO_EXPORT_SCRIPTS="$work/stuck-scripts" timeout 300 "$build/bench/bench_export" "$work/stuck-$engine-$count.vpj2" 0 \
    "$work/stuck-$engine-$count.avi" > "$work/export-stuck-$engine-$count.txt" 2>&1 || code=$?
  awk -v e="$engine" -v c="$count" -v s="$start" -v n="$EPOCHREALTIME" -v x="$code" -v b="$before" -v l="$(load)" \
    -v last="$(tail -1 "$work/export-stuck-$engine-$count.txt")" \
    'BEGIN { printf "%s: 30-frame export, a stuck script and %d figures after it: %.1f s (exit %d, %s); before: %s, after: %s\n", e, c, n - s, x, last, b, l }'
done
