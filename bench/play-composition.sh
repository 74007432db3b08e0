#!/usr/bin/env bash
# The preview yardstick: plays projects in the real editor (release build) on a
# virtual screen with a window manager, each from its start for SECONDS, and
# prints the player's own count of each run ("playback: shown S of F frames,
# longest gap G ms, after the first second L ms"), the frames shown against the frames the scene has in the
# time played (shown/scene), the editor's CPU per shown frame while playing and
# its CPU while stopped afterwards. The projects: the export yardstick's 1080p30
# composition (bench/export-composition.sh), a 1080p60 H.264 clip on a
# 1080p60 scene, a 4K30 H.264 clip on a 1080p30 scene at 100 % and the same
# clip fitted to the scene (zoom 50 %), and a phone's upright 1080x1920 H.264
# video at 29.5 frames a second, its stamps up to 8 ms off that grid, fitted
# to a 1080p30 scene, without its sound (phone) and with it (phonesound, played
# through SDL's dummy output, which takes the sound at its pace, unless
# SDL_AUDIODRIVER names another; the other runs have no sound output), the 4K30
# clip fitted to a 1080p24 scene (scene24: one in five of the clip's frames
# is never shown), a 4K24 clip with a key frame at least every 30 frames
# (the encoder puts some 29 apart) fitted to a 1080p30 scene (clip4k24: its
# key frames 36 to 38 scene frames apart, most between two of the scene's),
# and a 1080p30 scene of ten objects, two of them moved by scripts, the
# 1080p30 clip among them (busy).
#   bench/play-composition.sh [seconds] [quiet|stress|overload|apart|onecore|both|all|PHASE,PHASE...]
# (default 10 seconds, both): quiet plays every project on its own, stress with
# stress-ng --cpu 4 beside it (half the cores of an 8-core machine), overload
# with eight stress-ng CPU workers a core started from the bench's own session,
# apart with the same workers in a session of their own, onecore with the
# editor held to one core and nothing beside it; both plays every project
# quietly and then every one with the stress, all quietly, with the stress,
# overloaded and apart; a list such as quiet,overload plays those phases in
# that order. The system shares the processor between sessions
# (or between programs, where each has a control group of its own, as on a
# desktop) before it shares it between their threads: apart is a machine busy
# with another program, as a build started in another terminal; overloaded,
# each of the editor's threads competes with every worker on its own and gets
# about an ninth of a core. With the workers, each source is then decoded by
# ffmpeg alone beside them, nothing shown: the share of real time that takes
# is as far as any player can go through the file under that load. After the
# runs a table gives each project's frames shown against the scene's, its
# longest gap and the longest once the play's first second (its start-up)
# has passed, which should stay under a second, and the cores the editor got
# while playing; for a loaded run after a quiet one (both, all, quiet,...), also the
# share of the scene's frames that CPU pays for at the quiet cost of a frame, and the
# frames shown as a share of those, and where the play had rendered frames
# ahead of the stop (its buffer, which a longer play shows), as a share of
# what the CPU less theirs pays for.
# A frame's quiet cost is the editor's CPU a rendered frame over the half
# seconds of its quiet play in which its threads were not short of a core (the
# machine had half a core idle, or the other programs took no more than half a
# core): it holds on a machine busy with other work. Each quiet run prints it
# and the seconds it was taken over; a quiet play short of a core throughout
# gives its whole cost instead, marked as too high.
# Each run also lists the CPU each of the editor's threads took while playing,
# by thread name, the busiest first. VELMO_PLAY_PERF=FOLDER records a call-graph
# profile of each play there (perf record -g, or the options in
# VELMO_PLAY_PERF_ARGS, e.g. "--call-graph dwarf"), NAME.data per run;
# VELMO_PLAY_LOGS=FOLDER keeps the program's log of each play there, NAME.log,
# and the half-second samples of the machine and the editor's threads taken
# while it played, NAME.samples;
# VELMO_PLAY_RUNS="composition clip1080p60 clip4k30 clip4kfit phone phonesound
# scene24 clip4k24 busy" chooses the runs;
# VELMO_PLAY_PROGRAM=FILE plays with another build of the program (a copy of
# an earlier release build's bin folder, for figures before and after).
# Each phase (the quiet runs, those with the stress, overloaded, apart or on
# one core) ends within a stated time, printed as it starts: SECONDS + 75 s a
# run and three times SECONDS for each source's decoding by ffmpeg
# (VELMO_PLAY_PHASE_LIMIT sets the phase's time in seconds, shared out in the
# same way). A run that has not ended within its own time is cut short with
# what it measured so far (the CPU the editor took, the frames rendered), and
# the next run has its own time; a decoding cut short gives the frames it
# reached. The table is printed also when the script ends early or is
# interrupted. The release build makes everything
# the runs need, the program's data folder (without its styles the program
# stops at its start) and the screen query tool of the window tests included.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
mode="${2:-both}"
# The phases in their order, from the mode or a list of them joined by commas.
case "$mode" in
  both) phases=(quiet stress) ;;
  all) phases=(quiet stress overload apart) ;;
  *) IFS=, read -r -a phases <<<"$mode" ;;
esac
for phase in "${phases[@]}"; do
  case "$phase" in
    quiet | stress | overload | apart | onecore) ;;
    *) echo "usage: $0 [seconds] [quiet|stress|overload|apart|onecore|both|all|PHASE,PHASE...]" >&2; exit 2 ;;
  esac
done

# The runs need a screen of their own: the script starts itself again on one.
if [ -z "${VELMO_PLAY_SCREEN:-}" ]; then
  dir="$root/build/release"
  if [ ! -f "$dir/build.ninja" ]; then
    bash "$root/scripts/setup.sh" release >/dev/null
  else
    cmake --build "$dir" --target velmo2 velmo_data bench_screen_query >/dev/null
  fi
  export VELMO_SCREEN_QUERY="${VELMO_SCREEN_QUERY:-$dir/bench/bench_screen_query}"
  VELMO_PLAY_SCREEN=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

program="${VELMO_PLAY_PROGRAM:-$root/build/release/bin/velmo2}"
source "$root/scripts/test-env.sh"
source "$root/tests/support/window-test.sh" velmo-play
source "$root/bench/support/composition.sh"
# The scenes run two seconds longer than the play: the stop is the bench's own.
echo "making the media in $work"
testsrc() {  # SIZE RATE FILE [FRAMES A GROUP, default RATE]
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=$1:rate=$2:duration=$((seconds + 2))" \
    -c:v libx264 -pix_fmt yuv420p -g "${4:-$2}" "$3"
}
testsrc 1920x1080 30 "$work/video30.mp4"
testsrc 1920x1080 60 "$work/video60.mp4"
testsrc 3840x2160 30 "$work/video4k.mp4"
testsrc 3840x2160 24 "$work/video4k24.mp4" 30
# The phone's video: a frame every 1/29.5 s, each off by up to 8 ms, a key
# frame every 30 frames, with a tone.
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1080x1920:rate=30:duration=$((seconds + 2))" \
  -f lavfi -i "sine=frequency=440:duration=$((seconds + 2))" \
  -vf "settb=1/90000,setpts='(N/29.5+0.008*sin(N*2.7))/TB'" -fps_mode passthrough -enc_time_base:v 1:90000 \
  -video_track_timescale 90000 -c:v libx264 -pix_fmt yuv420p -g 30 -c:a aac -shortest "$work/phone.mp4"
ffmpeg -nostdin -v error -f lavfi -i "mandelbrot=size=800x600:rate=1" -frames:v 1 "$work/image.png"
write_composition "$work/composition.vpj2" $(((seconds + 2) * 30)) "$work/video30.mp4" "$work/image.png" 1
write_clip_scene "$work/clip60.vpj2" $(((seconds + 2) * 60)) "$work/video60.mp4" 1920 1080 60
write_clip_scene "$work/clip4k.vpj2" $(((seconds + 2) * 30)) "$work/video4k.mp4" 1920 1080 30
write_clip_scene "$work/clip4kfit.vpj2" $(((seconds + 2) * 30)) "$work/video4k.mp4" 1920 1080 30 50
write_clip_scene "$work/scene24.vpj2" $(((seconds + 2) * 24)) "$work/video4k.mp4" 1920 1080 24 50
write_clip_scene "$work/clip4k24.vpj2" $(((seconds + 2) * 30)) "$work/video4k24.mp4" 1920 1080 30 50
write_busy_scene "$work/busy.vpj2" $(((seconds + 2) * 30)) "$work/video30.mp4" "$work/image.png"
write_phone_scene "$work/phone.vpj2" $(((seconds + 2) * 30)) "$work/phone.mp4" 0
write_phone_scene "$work/phonesound.vpj2" $(((seconds + 2) * 30)) "$work/phone.mp4" 1

start_window_manager || fail "the window manager did not start"

log() { cat "$data"/Log/* 2>/dev/null || true; }
frame_shown() { log | grep -q "frame 0 shown at"; }
buttons=""
buttons_placed() { buttons=$(log | grep -o "playback buttons at [0-9]*,[0-9]* [0-9]*x[0-9]*, [0-9]* apart" | tail -1); [ -n "$buttons" ]; }
click_play() {
  local place bsize bx by bw bh
  read -r _ _ _ place bsize _ <<<"$buttons"
  bx=${place%%,*}; by=${place#*,}; bw=${bsize%x*}; bh=${bsize#*x}; bh=${bh%,}
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
}
played() { log | grep -q "playback: shown"; }
# The program's CPU time so far in clock ticks (user + system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
# Each thread's name and CPU ticks so far, one line each: TID NAME TICKS. A
# thread that ends while they are listed is left out (its stat file is gone).
thread_ticks() {
  local stat
  for stat in /proc/"$app_pid"/task/*/stat; do
    sed -E 's/^([0-9]+) \((.*)\) (.*)$/\1 \2\x01\3/' "$stat" 2>/dev/null |
      awk -F'\x01' '{ split($1, h, " "); n = substr($1, length(h[1]) + 2); gsub(/ /, "_", n); split($2, f, " ");
                       print h[1], n, f[12] + f[13] }' || true
  done
}
# The CPU per thread name between two thread_ticks listings, in ms per shown frame.
thread_report() {  # BEFORE AFTER SHOWN
  awk -v t="$ticks" -v s="$3" 'FNR == NR { before[$1] = $3; next }
    { used[$2] += $3 - before[$1] }
    END { for (n in used) if (used[n] > 0) printf "  %7.1f ms/frame  %s\n", used[n] * 1000 / t / (s > 0 ? s : 1), n }' "$1" "$2" |
    sort -rn | head -15
}
ticks=$(getconf CLK_TCK)
# While the editor plays, every half second: a line "S NANOSECONDS RENDERED
# BUSY IDLE" (the clock, the frames rendered so far, the machine's busy and
# idle clock ticks over all cores from /proc/stat), then a line a thread of
# the editor "T TID RUN WAIT NAME" (the nanoseconds it ran and waited for a
# core, from its schedstat, and its name).
sample_play() {
  local task run wait comm _
  while :; do
    echo "S $(date +%s%N) $(log | grep -c 'rendered video frame' || true)" \
      "$(awk '/^cpu / { print $2 + $3 + $4 + $7 + $8 + $9, $5 + $6; exit }' /proc/stat)"
    for task in /proc/"$app_pid"/task/*; do
      { read -r run wait _ <"$task/schedstat" && read -r comm <"$task/comm"; } 2>/dev/null &&
        echo "T ${task##*/} $run $wait ${comm// /_}"
    done
    nap 0.5
  done
}
# The editor's CPU a rendered frame over the half seconds in which its
# threads were not short of a core: the machine had half a core idle, or the
# other programs took no more than half a core between them. Prints "COST
# CALM SLICES SECONDS", COST in seconds and CALM the seconds of such slices;
# with under a second's worth of frames rendered in them, the cost over the
# whole play with CALM 0 (a cost paid with the editor short of a core: too
# high). The last sample, perhaps cut off, is left out.
calm_cost() {  # SAMPLES RATE
  awk -v ticks="$ticks" -v rate="$2" '
    $1 == "S" { ++n; at[n] = $2; rendered[n] = $3; busy[n] = $4; idle[n] = $5; next }
    $1 == "T" { run[n, $2] = $3; wait[n, $2] = $4; tids[n] = tids[n] " " $2 }
    END {
      for (i = 2; i < n; ++i) {
        dt = (at[i] - at[i - 1]) / 1e9
        if (dt <= 0) continue
        used = 0
        k = split(tids[i], list, " ")
        for (j = 1; j <= k; ++j) used += run[i, list[j]] - ((i - 1, list[j]) in run ? run[i - 1, list[j]] : 0)
        used /= 1e9
        frames = rendered[i] - rendered[i - 1]
        others = (busy[i] - busy[i - 1]) / ticks - used
        spare = (idle[i] - idle[i - 1]) / ticks
        all += used; allFrames += frames; seconds += dt
        if (spare >= 0.5 * dt || others <= 0.5 * dt) { calm += used; calmFrames += frames; calmSeconds += dt }
      }
      if (calmFrames >= rate) printf "%.6f %.1f %.1f\n", calm / calmFrames, calmSeconds, seconds
      else printf "%.6f 0 %.1f\n", (allFrames > 0 ? all / allFrames : 0), seconds
    }' "$1"
}
# The editor's CPU seconds a rendered frame in each project's quiet run with
# its threads not short of a core, by name, and the seconds of the play
# that cost was taken over (0: over a play short of a core throughout).
declare -A quiet_cost=() quiet_calm=()

# Each run, and each source's decoding alone, has a time of its own within
# its phase: the waits of the one in progress end by this value of $SECONDS.
step_end=0
in_phase() { [ "$SECONDS" -lt "$step_end" ]; }
# A run's waits end this many seconds before its time is up: the time to
# measure the editor stopped and to end it.
run_room=12
# Ends the program: asked to end, then killed after five seconds.
end_quickly() {
  local pid=$1 i
  kill "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 50; i++)); do
    process_ended "$pid" && break
    nap
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
sampler_pid=""
stop_sampler() {
  [ -n "$sampler_pid" ] || return 0
  kill "$sampler_pid" 2>/dev/null || true
  wait "$sampler_pid" 2>/dev/null || true
  sampler_pid=""
}
# Polls a condition (a command) until it holds; false once the run's time is up.
until_in_phase() {
  until "$@"; do
    in_phase || return 1
    nap 0.2
  done
}
# Ends the run in progress before its time: NAME REASON. Its line in the table
# says so with what it measured up to then.
cut_short() {
  local taken="" rendered=""
  stop_sampler
  if [ -n "$app_pid" ] && ! process_ended "$app_pid"; then
    [ -z "${run_before:-}" ] ||
      taken=$(awk -v c=$(($(cpu_ticks) - run_before)) -v t="$ticks" 'BEGIN { printf "; %.1f s of CPU since the play was clicked", c / t }')
    [ -z "${rendered_before:-}" ] || rendered="; $(($(log | grep -c "rendered video frame" || true) - rendered_before)) frames rendered"
    end_quickly "$app_pid"
  fi
  app_pid=""
  printf '%-20s cut short after %d s: %s%s%s\n' "$1$label" $((SECONDS - run_started)) "$2" "$taken" "$rendered" |
    tee -a "$work/table"
  rm -rf "$XDG_DATA_HOME"
  return 1
}

# Plays one project: NAME PROJECT RATE (the scene's frames a second) [sound]
# (with a sound output). False when it was cut short.
run() {
  local name=$1 project=$2 rate=$3 sound=${4:-} before after line shown idle
  run_started=$SECONDS run_before="" rendered_before=""
  step_end=$((SECONDS + run_slot - run_room))
  program_settings 1600 900
  # The window named after the project: the bare caption it has for a moment
  # before the project is read would let the clicks below miss.
  local base
  base=$(basename "$project")
  # Played with a sound output only where asked (the other runs as before, on
  # a machine without one).
  local output=()
  [ -z "$sound" ] || output=(SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}")
  env "${output[@]}" GLIBC_TUNABLES="$(heap_setting)" "$program" "$project" >"$work/out.txt" 2>&1 &
  app_pid=$!
  until_in_phase find_window "^${base//./\\.}" || cut_short "$name" "the main window did not appear" || return
  until_in_phase frame_shown || cut_short "$name" "no preview frame shown: $(tail -5 "$work/out.txt")" || return
  until_in_phase buttons_placed || cut_short "$name" "the playback bar never showed its buttons" || return
  local rendered
  rendered_before=$(log | grep -c "rendered video frame" || true)
  before=$(cpu_ticks)
  run_before=$before
  local began
  began=$(date +%s.%N)
  thread_ticks >"$work/threads-before"
  sample_play >"$work/samples" &
  sampler_pid=$!
  local perf_pid=""
  if [ -n "${VELMO_PLAY_PERF:-}" ]; then
    mkdir -p "$VELMO_PLAY_PERF"
    perf record ${VELMO_PLAY_PERF_ARGS:--g} -q -p "$app_pid" -o "$VELMO_PLAY_PERF/$name.data" >/dev/null 2>&1 &
    perf_pid=$!
  fi
  click_play
  sleep "$seconds"
  click_play
  if ! until_in_phase played; then
    [ -z "$perf_pid" ] || { kill -INT "$perf_pid" 2>/dev/null || true; wait "$perf_pid" 2>/dev/null || true; }
    cut_short "$name" "no playback line in the log: $(log | grep -E 'ERROR|WARN' | tail -5)"
    return
  fi
  after=$(cpu_ticks)
  stop_sampler
  local cores
  cores=$(awk -v c=$((after - before)) -v t="$ticks" -v a="$began" -v b="$(date +%s.%N)" 'BEGIN { print c / t / (b - a) }')
  thread_ticks >"$work/threads-after"
  rendered=$(($(log | grep -c "rendered video frame" || true) - rendered_before))
  if [ -n "$perf_pid" ]; then
    kill -INT "$perf_pid" 2>/dev/null || true
    wait "$perf_pid" 2>/dev/null || true
  fi
  line=$(log | grep -o "playback: shown.*" | tail -1)
  if [ -n "${VELMO_PLAY_LOGS:-}" ]; then
    mkdir -p "$VELMO_PLAY_LOGS"
    log >"$VELMO_PLAY_LOGS/$name$label.log"
    cp "$work/samples" "$VELMO_PLAY_LOGS/$name$label.samples"
  fi
  # While stopped: the CPU over five seconds, a moment after the stop.
  sleep 1
  idle=$(cpu_ticks)
  sleep 5
  idle=$(($(cpu_ticks) - idle))
  shown=$(sed 's/playback: shown \([0-9]*\) .*/\1/' <<<"$line")
  # The frames rendered before the stop for a time after it (the player's
  # buffer, which a longer play shows): the play's frames 0 to due - 1 were due.
  local due ahead
  due=$(sed 's/playback: shown [0-9]* of \([0-9]*\) .*/\1/' <<<"$line")
  ahead=$(log | awk -v skip="$rendered_before" -v due="$due" '
    /playback: shown/ { stopped = 1 }
    /rendered video frame/ && ++n > skip && !stopped {
      f = $0; sub(/.*rendered video frame \[/, "", f); sub(/\].*/, "", f); if (f + 0 >= due) a++ }
    END { print a + 0 }')
  awk -v n="$name$label" -v l="$line" -v r="$rendered" -v c=$((after - before)) -v s="$shown" -v t="$ticks" -v i="$idle" \
    -v f=$((seconds * rate)) 'BEGIN {
    printf "%-20s %s; shown/scene=%d/%d (%.0f%%); cpu/shown frame=%.1fms; cpu stopped=%.1f%%; rendered %d, cpu/rendered frame=%.1fms\n",
      n, l, s, f, s * 100 / f, (s > 0 ? c * 1000 / t / s : 0), i * 100 / t / 5, r, (r > 0 ? c * 1000 / t / r : 0) }'
  if [ -z "$label" ]; then
    local cost calm played_for
    read -r cost calm played_for < <(calm_cost "$work/samples" "$rate")
    quiet_cost[$name]=$cost quiet_calm[$name]=$calm
    awk -v n="$name" -v c="$cost" -v m="$calm" -v p="$played_for" 'BEGIN {
      if (c <= 0) printf "%-20s quiet cost not measured: no frame rendered in the %.1f s sampled\n", n, p
      else if (m > 0) printf "%-20s quiet cost %.1f ms CPU a rendered frame, over %.1f of the %.1f s played with a core to spare\n", n, c * 1000, m, p
      else printf "%-20s quiet cost %.1f ms CPU a rendered frame, over the %.1f s played short of a core throughout (too high)\n", n, c * 1000, p
    }' | tee -a "$work/table"
  fi
  # Loaded, the frames the CPU the editor got would pay for at the quiet
  # cost of a frame: as far as a play of this project goes under that load
  # with every frame it shows read on from the one before, none wasted.
  awk -v n="$name$label" -v s="$shown" -v f=$((seconds * rate)) -v l="$line" -v k="$cores" \
    -v q="${quiet_cost[$name]:-0}" -v calm="${quiet_calm[$name]:-0}" -v loaded="$label" -v c=$((after - before)) -v t="$ticks" \
    -v r="$rendered" -v a="$ahead" 'BEGIN {
    gap = l; sub(/.*longest gap /, "", gap); sub(/ ms.*/, "", gap);
    later = l; sub(/.*after the first second /, "", later); sub(/ ms.*/, "", later);
    paid = (q > 0) ? c / t / q : 0;
    # Less what the frames rendered ahead of the stop took, at the play'"'"'s CPU a rendered frame.
    due = (r > a && a > 0) ? paid * (r - a) / r : paid;
    ahead = (loaded != "" && due > 0 && due < paid) ? sprintf(" (%.0f%% of what paid for the frames due by the stop, %d rendered ahead of it)", s * 100 / due, a) : "";
    bound = (loaded != "" && paid > 0) ? sprintf(", at the quiet cost %.0f%%, shown %.0f%% of that%s%s", paid * 100 / f,
      s * 100 / paid, ahead, calm > 0 ? "" : " (from a quiet run short of a core: the first too low, the second too high)") : "";
    printf "%-20s shown/scene=%d/%d (%.0f%%), longest gap %d ms, after the first second %d ms%s; %.2f cores%s\n",
      n, s, f, s * 100 / f, gap, later, (later + 0 > 1000 ? "  (over a second)" : ""), k, bound }' >>"$work/table"
  thread_report "$work/threads-before" "$work/threads-after" "$shown"
  end_quickly "$app_pid"
  app_pid=""
  rm -rf "$XDG_DATA_HOME"
}

runs=(${VELMO_PLAY_RUNS:-composition clip1080p60 clip4k30 clip4kfit phone phonesound scene24 clip4k24 busy})
sources=(video30.mp4 video60.mp4 video4k.mp4 video4k24.mp4 phone.mp4)
# Starts a phase's clock: LABEL [decode] (ffmpeg decodes the sources as well).
# Its time is shared out: each run has SECONDS + 75 s of it (or an equal
# share of VELMO_PLAY_PHASE_LIMIT), each source's decoding three times SECONDS.
start_phase() {
  local decoding=0
  [ -z "${2:-}" ] || decoding=$((${#sources[@]} * 3 * seconds))
  local limit=${VELMO_PLAY_PHASE_LIMIT:-$((${#runs[@]} * (seconds + 75) + decoding))}
  run_slot=$(((limit - decoding) / ${#runs[@]}))
  decode_slot=$((3 * seconds))
  echo "phase ${1:-quiet}: ends within $limit s ($run_slot s a run), $(uptime)"
}

# Every chosen project once: LABEL (printed after each name). Each run ends
# within its own time, cut short if need be: a slow one leaves the others
# theirs.
play_all() {
  label=$1
  local name
  for name in "${runs[@]}"; do
    case "$name" in
      composition) run composition "$work/composition.vpj2" 30 || true ;;
      clip1080p60) run clip1080p60 "$work/clip60.vpj2" 60 || true ;;
      clip4k30) run clip4k30 "$work/clip4k.vpj2" 30 || true ;;
      clip4kfit) run clip4kfit "$work/clip4kfit.vpj2" 30 || true ;;
      phone) run phone "$work/phone.vpj2" 30 || true ;;
      phonesound) run phonesound "$work/phonesound.vpj2" 30 sound || true ;;
      scene24) run scene24 "$work/scene24.vpj2" 24 || true ;;
      clip4k24) run clip4k24 "$work/clip4k24.vpj2" 30 || true ;;
      busy) run busy "$work/busy.vpj2" 30 || true ;;
      *) fail "no run named $name" ;;
    esac
  done
}

# Each source decoded by ffmpeg alone for the seconds played, nothing shown:
# the frames a second it reaches against the file's own rate; one that has
# not finished when the phase's time is up gives the share it stayed under.
# Each source within its own time (three times the seconds played): one cut
# short by then gives the frames it reached and their share of real time.
# Only the seconds played are decoded, so a share is at most 100 %: faster
# than real time is "100% (N x real time)".
decode_alone() {
  local file frames rate start took reached status
  for file in "${sources[@]}"; do
    # The average rate: a variable-rate file's base rate is its stamps' time base.
    rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=avg_frame_rate -of csv=p=0 "$work/$file")
    frames=$((seconds * ${rate%/*} / ${rate#*/}))
    start=$(date +%s.%N)
    status=0
    rm -f "$work/progress"
    timeout "$decode_slot" ffmpeg -nostdin -v error -progress "$work/progress" -i "$work/$file" -frames:v "$frames" \
      -f null - || status=$?
    took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
    reached=$(grep -o '^frame=[0-9]*' "$work/progress" 2>/dev/null | tail -1 | cut -d= -f2)
    awk -v f="$file" -v n="$frames" -v r="${reached:-0}" -v t="$took" -v s="$seconds" -v l="$1" -v status="$status" \
      -v rate="$((frames / seconds))" 'BEGIN {
      if (status == 0) {
        share = s / t;
        printf "%-20s decoded alone: %d frames in %.1f s, %.0f%% of real time%s\n", f l, n, t, (share < 1 ? share * 100 : 100),
          (share > 1 ? sprintf(" (%.1f x real time)", share) : "")
      } else if (status == 124)
        printf "%-20s decoded alone: cut short after %.1f s at frame %d of %d, %.0f%% of real time\n", f l, t, r, n,
          (t > 0 ? r / rate / t * 100 : 0)
      else printf "%-20s decoded alone: ffmpeg failed (exit %d) after %.1f s\n", f l, status, t }' >>"$work/table"
  done
}

# Every chosen project with stress-ng's CPU workers beside it: WORKERS LABEL
# [apart] (the workers in a session of their own).
play_stressed() {
  if [ "${3:-}" = apart ]; then
    setsid stress-ng --cpu "$1" --quiet &
  else
    stress-ng --cpu "$1" --quiet &
  fi
  stress_pid=$!
  pids+=("$stress_pid")
  sleep 1
  echo "with stress-ng --cpu $1${3:+ ($3)}"
  start_phase "$2" $([ "$1" -le "$(nproc)" ] || echo decode)
  play_all "$2"
  [ "$1" -le "$(nproc)" ] || decode_alone "$2"
  kill "$stress_pid" 2>/dev/null || true
  wait "$stress_pid" 2>/dev/null || true
}

# Every chosen project with the editor held to the last core.
play_one_core() {
  local real=$program
  program="$work/one-core"
  printf '#!/bin/sh\nexec taskset -c %d "%s" "$@"\n' $(($(nproc) - 1)) "$real" >"$program"
  chmod +x "$program"
  start_phase "+onecore"
  play_all "+onecore"
  program=$real
}

: >"$work/table"
# The table, also when the script ends early: with an error, interrupted or
# after a failed step.
table_shown=""
show_table() {
  [ -z "$table_shown" ] || return 0
  table_shown=1
  echo "after: $(uptime)"
  echo "== frames shown against the scene's, the longest gap and the cores the editor got"
  cat "$work/table"
}
trap 'status=$?; set +e; stop_sampler; show_table; (exit "$status"); cleanup' EXIT
trap 'exit 130' INT TERM
echo "machine: $(nproc) cores, $(uptime)"
for phase in "${phases[@]}"; do
  case "$phase" in
    quiet) start_phase "" && play_all "" ;;
    stress) play_stressed 4 "+stress" ;;
    overload) play_stressed $((8 * $(nproc))) "+overload" ;;
    apart) play_stressed $((8 * $(nproc))) "+apart" apart ;;
    onecore) play_one_core ;;
  esac
done
show_table
