# The program's log files and the records it leaves in its data folder, for the
# window tests that end the program and start it again (sourced after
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
