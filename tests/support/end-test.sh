# For the window tests that end the program and start it again: its log files,
# the records it leaves in its data folder and its windows (sourced after
# window-test.sh; $data is the data folder, $work the test's own folder).

# Marks the start of the program started next: each start writes a log file of
# its own (and removes the oldest).
mark_log() { touch "$work/started"; }
# The log files written since the mark (in $logs), picked inside the shell.
logs_since() {
  local f
  logs=()
  for f in "$data"/Log/*.log; do [ "$f" -nt "$work/started" ] && logs+=("$f"); done
  true
}
since_start() { logs_since; [ ${#logs[@]} -eq 0 ] || cat "${logs[@]}"; }
logged_since() { logs_since; [ ${#logs[@]} -gt 0 ] && grep -qF -- "$1" "${logs[@]}"; }
backups() { ls "$data"/Backup/ExceptionBackup_*.vpj2 2>/dev/null || true; }
records() { ls "$data"/running.*.pid 2>/dev/null || true; }
# The program's windows by size: the main one is the largest, a box over it
# the smallest (boxes bear the main window's name). Sets $smallest and
# $largest to the ids of the smallest and the largest by area.
by_size() {
  local l id x y w h _ small=-1 large=-1
  smallest="" largest=""
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h _ <<<"$l"
    if [ "$small" -lt 0 ] || [ $((w * h)) -lt "$small" ]; then small=$((w * h)) smallest=$id; fi
    if [ $((w * h)) -ge "$large" ]; then large=$((w * h)) largest=$id; fi
  done
}
main_window() { by_size; echo "$largest"; }
