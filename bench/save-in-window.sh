#!/usr/bin/env bash
# A big project saved in the real window: bench/save-in-window.sh [OBJECTS] [FOLDER] [SAVES]
# Writes a project of OBJECTS (default 20,000) objects with bench_project_size
# into FOLDER (default a new folder under /tmp: put it on the file system to
# measure, /work for the disk, /dev/shm for tmpfs), opens it in the release
# program on a virtual screen with a window manager and saves it SAVES times
# (default 3) through the File popup's save entry. Each save's time is the
# program's own log line ("project saved in N ms", from the start of the
# save to the end of its work), printed beside a plain buffered write of the
# same bytes flushed to the disk and renamed into place, made right after it
# in the same folder, and the machine's load.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
objects="${1:-20000}"
saves="${3:-3}"

if [ -z "${VELMO_SAVE_SCREEN:-}" ]; then
  dir="$root/build/release"
  if [ ! -f "$dir/build.ninja" ]; then
    bash "$root/scripts/setup.sh" release >/dev/null
  else
    cmake --build "$dir" --target velmo2 velmo_data bench_project_size >/dev/null
  fi
  VELMO_SAVE_SCREEN=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

program="$root/build/release/bin/velmo2"
source "$root/scripts/test-env.sh"
source "$root/tests/support/window-test.sh" velmo-save
folder="${2:-$work/project}"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
[ -n "${2:-}" ] && trap 'rm -rf "$folder/velmo-save-bench"; cleanup' EXIT
folder="$folder/velmo-save-bench"
mkdir -p "$folder"
echo "file system of $folder: $(stat -f -c %T "$folder")"
"$root/build/release/bench/bench_project_size" save "$objects" "$folder" >/dev/null || fail "the project was not made"
project="$folder/project.vpj2"
echo "project: $(stat -c %s "$project") bytes, $objects objects"

program_settings 1600 900
main_window_name="^project\\.vpj2"
start_program "$project"
log() { cat "$data"/Log/* 2>/dev/null || true; }
count() { log | grep -c "$1" || true; }
until_true test "$(count "load project file")" -ge 1 || fail "the project was not opened"

# A plain write of the saved bytes, as the project-size bench makes it.
plain_write() {
  python3 - "$project" "$folder/plain.vpj2" <<'EOF'
import os, sys, time
data = open(sys.argv[1], 'rb').read()
os.sync()
start = time.monotonic()
with open(sys.argv[2] + '.plain', 'wb', buffering=1 << 16) as out:
    out.write(data)
    out.flush()
    os.fsync(out.fileno())
os.rename(sys.argv[2] + '.plain', sys.argv[2])
print('%.1f' % ((time.monotonic() - start) * 1000))
EOF
}

# The File popup's save entry: Home selects the first entry (new), four
# Downs pass open and the two history lists to the save.
saved_count() { count "project saved in"; }
for n in $(seq "$saves"); do
  sync
  before=$(saved_count)
  _saved() { [ "$(saved_count)" -gt "$before" ]; }
  _save_from_popup() {
    open_file_popup
    until_true popup_taller 100 || fail "the File popup did not fill"
    xdotool key Home Down Down Down Down Return
  }
  shows_after _saved _save_from_popup || fail "save $n did not run: $(log | tail -5)"
  ms=$(log | grep -o "project saved in [0-9.]* ms" | tail -1 | awk '{print $4}')
  plain=$(plain_write)
  awk -v n="$n" -v s="$ms" -v p="$plain" -v l="$(uptime | sed 's/.*load/load/')" \
    'BEGIN { printf "save %d: %.1f ms, plain write %.1f ms, %.2f x; %s\n", n, s, p, s / p, l }'
done
