#!/usr/bin/env bash
# The export yardstick: a 1080p30 composition (a video layer; a still image
# blurred, zoomed, rotated and drawn at 70 % opacity; a line of text) exported
# to uncompressed AVI by bench_export, and the same work done by ffmpeg's
# filter graph on the same machine. Prints both and their ratio, and the CPU
# each of the exporter's threads took, by thread name, the busiest first, and
# the pace of a plain buffered write of as many bytes in the same folder.
#   bench/export-composition.sh [seconds] [notext] [utvideo]   (default 10, with the text, H.264)
# notext leaves the text line out of both; utvideo makes the video a Ut Video AVI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
text=1
codec=h264
for option in "${@:2}"; do
  case "$option" in
    notext) text=0 ;;
    utvideo) codec=utvideo ;;
    *) echo "usage: $0 [seconds] [notext] [utvideo]" >&2; exit 2 ;;
  esac
done
frames=$((seconds * 30))
work="$(mktemp -d)"
# VELMO_BENCH_KEEP=1 keeps the made files and both exports for a look.
[ -n "${VELMO_BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
echo "work folder: $work"

bash "$root/scripts/setup.sh" release >/dev/null
source "$root/scripts/test-env.sh"

if [ "$codec" = utvideo ]; then
  video="$work/video.avi"
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds" \
    -c:v utvideo -pix_fmt yuv420p "$video"
else
  video="$work/video.mp4"
  ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds" \
    -c:v libx264 -pix_fmt yuv420p -g 30 "$video"
fi
ffmpeg -nostdin -v error -f lavfi -i "mandelbrot=size=800x600:rate=1" -frames:v 1 "$work/image.png"

source "$root/bench/support/composition.sh"
write_composition "$work/scene.vpj2" "$frames" "$video" "$work/image.png" "$text"

# CPU seconds (user + system) and peak resident memory of a finished run, from
# /usr/bin/time's record: on a busy machine the CPU time per frame is the
# steadier figure, and the peak memory is compared as it is.
usage() {
  awk -v f="$frames" '{ printf "cpu=%.2fs cpu/frame=%.1fms peak=%dMB\n", $1 + $2, ($1 + $2) * 1000 / f, $3 / 1024 }' "$1"
}

# Each thread of a running program, one line each: TID NAME TICKS (user + system).
thread_ticks() {  # PID
  local stat
  for stat in /proc/"$1"/task/*/stat; do
    sed -E 's/^([0-9]+) \((.*)\) (.*)$/\1 \2\x01\3/' "$stat" 2>/dev/null |
      awk -F'\x01' '{ split($1, h, " "); n = substr($1, length(h[1]) + 2); gsub(/ /, "_", n); split($2, f, " ");
                       print h[1], n, f[12] + f[13] }' || true  # a thread, or the program, gone meanwhile
  done
}

echo "== ours: bench_export to AVI"
/usr/bin/time -f "%U %S %M" -o "$work/ours.time" \
  "$root/build/release/bench/bench_export" "$work/scene.vpj2" 0 "$work/ours.avi" >"$work/ours.out" &
timed=$!
# The CPU of the exporter's threads, read every 0.2 s while it runs (what a
# thread did after the last look is left out).
exporter=""
while [ -z "$exporter" ] && kill -0 "$timed" 2>/dev/null; do
  exporter=$(pgrep -P "$timed" | head -1 || true)
  [ -n "$exporter" ] || sleep 0.05
done
: >"$work/threads"
while [ -n "$exporter" ] && kill -0 "$exporter" 2>/dev/null; do
  thread_ticks "$exporter" >>"$work/threads"
  sleep 0.2
done
wait "$timed"
ours="$(tail -1 "$work/ours.out")"
echo "$ours $(usage "$work/ours.time")"
awk -v t="$(getconf CLK_TCK)" -v f="$frames" '{ name[$1] = $2; if ($3 > used[$1]) used[$1] = $3 }
  END { for (id in used) by[name[id]] += used[id];
        for (n in by) if (by[n] > 0) printf "  %7.1f ms/frame  %s\n", by[n] * 1000 / t / f, n }' "$work/threads" |
  sort -rn | head -15

drawtext=""
[ "$text" = 1 ] && drawtext=",drawtext=text='velmo':fontsize=64:fontcolor=white:x=100:y=100"
echo "== ffmpeg: the same composition through its filter graph to AVI"
start=$(date +%s.%N)
/usr/bin/time -f "%U %S %M" -o "$work/ffmpeg.time" ffmpeg -nostdin -v error -i "$video" -loop 1 -framerate 30 -i "$work/image.png" -filter_complex \
  "[1:v]format=rgba,boxblur=5:2,scale=iw*1.5:ih*1.5,rotate=PI/6:c=none:ow=rotw(PI/6):oh=roth(PI/6),colorchannelmixer=aa=0.7[img];\
[0:v][img]overlay=(W-w)/2:(H-h)/2:shortest=1$drawtext[out]" \
  -map "[out]" -frames:v "$frames" -c:v rawvideo -pix_fmt bgr24 -y "$work/ffmpeg.avi"
end=$(date +%s.%N)
ffmpeg_fps=$(awk -v f="$frames" -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", f / (e - s) }')
echo "frames=$frames fps=$ffmpeg_fps $(usage "$work/ffmpeg.time")"

ours_fps="${ours##*fps=}"
awk -v a="$ours_fps" -v b="$ffmpeg_fps" 'BEGIN { printf "ratio (ours / ffmpeg) = %.2f\n", a / b }'

# The file system's own pace: the bytes of our file written again in the work
# folder, in 6 MB blocks, by dd. Both programs write as much; where a frame's
# share of this is near our time a frame, the export waits on the disk.
bytes=$(stat -c %s "$work/ours.avi")
[ -n "${VELMO_BENCH_KEEP:-}" ] || rm -f "$work/ours.avi" "$work/ffmpeg.avi"
start=$(date +%s.%N)
dd if=/dev/zero of="$work/write-reference" bs=6M count=$(((bytes + 6291455) / 6291456)) status=none
end=$(date +%s.%N)
rm -f "$work/write-reference"
awk -v n="$bytes" -v f="$frames" -v s="$start" -v e="$end" \
  'BEGIN { printf "buffered write of the same bytes: %.0f MB/s, %.1f ms a frame\n", n / (e - s) / 1e6, (e - s) * 1000 / f }'
