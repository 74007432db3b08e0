#!/usr/bin/env bash
# The export tool on projects that once made it wait for ever, crash or report
# a failure as success:
# - an in-process input plug-in whose read of frame 1 never returns: the
#   read is given up, the export goes on without the movie, ends incomplete
#   with exit 1 and names the movie and the plug-in call with its library;
# - an object ending on the last frame a 32-bit number holds: the range of
#   2^31 frames is refused, naming its length, with exit 1 and no file;
# - 10,000 scenes each showing the next: written whole, without a crash,
#   the first scene past the depth limit named once;
# - with a display (the suite's), a project whose image is missing: the tool
#   shows no box that nobody would answer, it tells the box's text on
#   standard error and ends as it does without a display;
# - an installed script, on each engine, whose finalizer run by
#   collectgarbage() never ends where no hook reaches (of a proxy made by the
#   engine's own newproxy, found among the program's upvalues): its run is
#   given up past the limit,
#   the export goes on without it, ends incomplete with exit 1 and tells it
#   once, naming the object and its script;
# - SIGTERM, SIGINT or SIGHUP once the tool serves them, during an export of
#   100,000 frames over an earlier file of its name: the export stops, the
#   tool ends with exit 1 telling it was cut short, and the earlier file
#   stays as it was.
# Usage: export-tool.sh BENCH_EXPORT EXAMPLE_INPUT
set -euo pipefail
# Without a display every box the tool would show answers at once.
display=${DISPLAY:-}
unset DISPLAY
# The tool's heap setting in its environment: it starts at once instead of
# starting itself once more to set it (a second load of the tool and its
# sanitizer on each of the four runs).
case "${GLIBC_TUNABLES:-}" in
  *glibc.malloc.hugetlb*) ;;
  "") export GLIBC_TUNABLES=glibc.malloc.hugetlb=1 ;;
  *) export GLIBC_TUNABLES="$GLIBC_TUNABLES:glibc.malloc.hugetlb=1" ;;
esac
tool=$(realpath "$1")
plugin=$(realpath "$2")
work=$(mktemp -d /tmp/velmo-export-tool-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
passed=0

# A raw movie of 4 frames of 64 x 48 (tests/plugin/external/data/RawFormat.h), no sound.
python3 - "$work/movie.vraw" <<'PY'
import struct, sys
w, h, frames = 64, 48, 4
row = (w * 24 + 31) // 32 * 4
with open(sys.argv[1], "wb") as f:
    f.write(b"VRAW" + struct.pack("<9I", w, h, 24, frames, 30, 1, 48000, 0, 0))
    f.write(bytes(range(256)) * (row * h * frames // 256) + bytes(row * h * frames % 256))
PY
project_head() {
  printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n' "$1"
}
scene() {  # id name
  printf '[scene.%d]\r\nscene=%d\r\nname=%s\r\nvideo.width=64\r\nvideo.height=48\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n' "$3" "$1" "$2"
}

# 1. The read that never returns.
mkdir -p "$work/plugins"
cp "$plugin" "$work/plugins/HangIn.vin2"
{
  project_head "$work/hang.vpj2"; scene 0 Root 0
  printf '[0]\r\nlayer=0\r\nframe=0,3\r\n[0.0]\r\neffect.name=動画ファイル\r\nファイル=%s\r\n[0.1]\r\neffect.name=標準描画\r\n' "$work/movie.vraw"
} > "$work/hang.vpj2"
code=0
VELMO_EXAMPLE_FAULT=hang VELMO_EXPORT_PLUGINS="$work/plugins" \
  "$tool" "$work/hang.vpj2" 0 "$work/hang.avi" >"$work/out" 2>"$work/err" || code=$?
[ "$code" -eq 1 ] || fail "a stuck read: exit $code: $(cat "$work/out" "$work/err")"
grep -qF "was not rendered within" "$work/err" && fail "a stuck read stalled the export: $(cat "$work/err")"
grep -qF "export failed: media could not be read:" "$work/err" || fail "a stuck read: the export is not told incomplete: $(cat "$work/err")"
grep -qF "$work/movie.vraw (plug-in did not return: Raw Example Reader (HangIn.vin2) [$work/movie.vraw] table.func_read_video)" "$work/err" ||
  fail "a stuck read: the movie and the plug-in are not named: $(cat "$work/err")"
[ "$(head -c 4 "$work/hang.avi")" = RIFF ] || fail "a stuck read: no AVI written"
passed=$((passed + 1))

# 2. A range past what the writers count.
{
  project_head "$work/long.vpj2"; scene 0 Root 0
  printf '[0]\r\nlayer=0\r\nframe=0,2147483647\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n'
} > "$work/long.vpj2"
code=0
"$tool" "$work/long.vpj2" 0 "$work/long.avi" >"$work/out" 2>"$work/err" || code=$?
[ "$code" -eq 1 ] || fail "a range of 2^31 frames: exit $code: $(cat "$work/out" "$work/err")"
grep -qF "export range too long." "$work/err" && grep -qF "2147483648 frames, at most 2147483647" "$work/err" ||
  fail "a range of 2^31 frames: the length is not named: $(cat "$work/err")"
[ ! -s "$work/long.avi" ] || fail "a range of 2^31 frames: a file was written"
passed=$((passed + 1))

# 3. Scenes nested 10,000 deep.
python3 - "$work/deep.vpj2" <<'PY'
import sys
n = 10000
out = ["[project]", "file=" + sys.argv[1], "display.scene=0"]
for i in range(n):
    out += ["[scene.%d]" % i, "scene=%d" % i, "name=%s" % ("Root" if i == 0 else "Deep%d" % i),
            "video.width=64", "video.height=48", "video.rate=30", "video.scale=1", "audio.rate=48000"]
for i in range(n):
    out += ["[%d]" % i] + (["scene=%d" % i] if i else []) + ["layer=0", "frame=0,1"]
    out += ["[%d.0]" % i] + (["effect.name=シーン", "シーン=%d" % (i + 1)] if i < n - 1 else ["effect.name=図形"])
    out += ["[%d.1]" % i, "effect.name=標準描画"]
open(sys.argv[1], "w", encoding="utf-8").write("\r\n".join(out) + "\r\n")
PY
code=0
"$tool" "$work/deep.vpj2" 0 "$work/deep.avi" >"$work/out" 2>"$work/err" || code=$?
[ "$code" -eq 0 ] || fail "scenes 10,000 deep: exit $code: $(tail -5 "$work/err")"
grep -qx "frames=2 .*" "$work/out" || fail "scenes 10,000 deep: $(cat "$work/out")"
[ "$(grep -c 'シーンの入れ子が深すぎるため描画しません: "Deep64"' "$work/err")" -eq 1 ] ||
  fail "scenes 10,000 deep: the scene too deep is not named once: $(cat "$work/err")"
passed=$((passed + 1))

# 4. A box with a display: the missing image is told on standard error.
[ -n "$display" ] || fail "a box with a display: the test needs a display (DISPLAY is not set)"
{
  project_head "$work/missing.vpj2"; scene 0 Root 0
  printf '[0]\r\nlayer=0\r\nframe=0,1\r\n[0.0]\r\neffect.name=画像ファイル\r\nファイル=%s\r\n[0.1]\r\neffect.name=標準描画\r\n' "$work/gone.png"
} > "$work/missing.vpj2"
code=0
DISPLAY=$display timeout 300 "$tool" "$work/missing.vpj2" 0 "$work/missing.avi" >"$work/out" 2>"$work/err" || code=$?
[ "$code" -ne 124 ] || fail "a box with a display: the tool still waits after 300 s: $(cat "$work/err")"
grep -qF "$work/gone.png" "$work/err" || fail "a box with a display: the missing image is not told: $(cat "$work/err")"
passed=$((passed + 1))

# 5. A finalizer that never ends, on each engine (a current filter script runs
# on the engine with a compiler, an older one on the plain engine).
for file in gcloopjit.anm2 gcloopplain.anm; do
  name=${file%.*}
  rm -rf "$work/scripts"; mkdir -p "$work/scripts"
  printf '%s\n' \
    "local function upvalue(f, name) for i = 1, 64 do local n, v = debug.getupvalue(f, i) if n == name or n == nil then return v end end end" \
    "local p = upvalue(newproxy, 'makeProxy')(true) getmetatable(p).__gc = function() while true do end end" \
    "p = nil collectgarbage()" > "$work/scripts/$file"
  {
    project_head "$work/$name.vpj2"; scene 0 Root 0
    printf '[0]\r\nlayer=0\r\nframe=0,3\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=%s\r\n[0.2]\r\neffect.name=標準描画\r\n' "$name"
  } > "$work/$name.vpj2"
  code=0
  VELMO_EXPORT_SCRIPTS="$work/scripts" "$tool" "$work/$name.vpj2" 0 "$work/$name.avi" >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq 1 ] || fail "$name: exit $code: $(cat "$work/out" "$work/err" | tail -8)"
  grep -qF "export failed: given up as it did not end within its time limit:" "$work/err" ||
    fail "$name: the export is not told incomplete: $(tail -8 "$work/err")"
  [ "$(grep -cF "スクリプトを打ち切りました" "$work/err")" -eq 1 ] ||
    fail "$name: the give-up is not told once: $(tail -8 "$work/err")"
  grep -qF "レイヤー1 / フレーム0 [$name]" "$work/err" || fail "$name: the object is not named: $(tail -8 "$work/err")"
  [ "$(head -c 4 "$work/$name.avi")" = RIFF ] || fail "$name: no AVI written"
done
passed=$((passed + 1))
# 6. Asked to end during a long export.
{
  project_head "$work/long-run.vpj2"; scene 0 Root 0
  printf '[0]\r\nlayer=0\r\nframe=0,99999\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n'
} > "$work/long-run.vpj2"
# The waits between polls, on a pipe nothing writes to.
mkfifo "$work/.nap"
exec {nap_fd}<>"$work/.nap"
# The tool takes the signal (its handler is in place) rather than its default end.
catches() {
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask >> ($2 - 1)) & 1 ))
}
for signal in TERM INT HUP; do
  printf 'an earlier export' > "$work/signal.avi"
  "$tool" "$work/long-run.vpj2" 0 "$work/signal.avi" >"$work/out" 2>"$work/err" &
  pid=$!
  number=$(kill -l "$signal")
  for ((i = 0; i < 3000; i++)); do
    catches "$pid" "$number" && break
    kill -0 "$pid" 2>/dev/null || break
    read -r -t 0.1 -u "$nap_fd" _ || true
  done
  catches "$pid" "$number" || fail "SIG$signal: the tool never took the signal: $(cat "$work/err")"
  kill -s "$signal" "$pid"
  code=0
  timeout 300 tail --pid="$pid" -f /dev/null || fail "SIG$signal: the tool still exports 300 s after the signal"
  wait "$pid" || code=$?
  [ "$code" -eq 1 ] || fail "SIG$signal: exit $code: $(cat "$work/out" "$work/err" | tail -5)"
  grep -qF "export failed: ended by signal $number: the export to $work/signal.avi was cut short" "$work/err" ||
    fail "SIG$signal: not told cut short: $(tail -5 "$work/err")"
  [ "$(cat "$work/signal.avi")" = "an earlier export" ] || fail "SIG$signal: the earlier file was replaced"
  [ -z "$(ls "$work" | grep -F 'signal.avi.')" ] || fail "SIG$signal: left beside it: $(ls "$work")"
done
passed=$((passed + 1))
echo "export tool: $passed passed, 0 failed"
