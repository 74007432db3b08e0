#!/usr/bin/env bash
# Ends the real program from outside, as a logout, a shutdown or `kill` does,
# on its own Xvfb screen with a window manager: after an object is deleted
# through the window, SIGTERM (and SIGHUP) end the program with code 0, its
# unsaved work in an emergency backup and in the resume file; the next start
# offers the backup, and OK opens it. Without unsaved work the signal ends the
# program cleanly: no backup, no offer.
# Usage: end-signal.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-end-signal

program_settings 640 480
printf '[Edit]\r\nEditResume=1\r\nAutoBackup=0\r\n' >> "$data/velmo2.ini"
project="$work/project.vpj2"
printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n[0]\r\nlayer=1\r\nfocus=1\r\nframe=0,10,29\r\nclipping=1\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n' "$project" > "$project"

start_window_manager || fail "the window manager did not start"

# The log of the program started last: each start writes a file of its own
# (and removes the oldest).
mark_log() { touch "$work/started"; }
since_start() { find "$data/Log" -name '*.log' -newer "$work/started" 2>/dev/null | sort | xargs -r cat; }
logged_since() { since_start | grep -qF "$1"; }
backups() { ls "$data"/Backup/ExceptionBackup_*.vpj2 2>/dev/null || true; }
records() { ls "$data"/running.*.pid 2>/dev/null || true; }
holds_object() { grep -qF 'effect.name=図形' "$1"; }

# The program with the project, its object deleted with the Delete key.
start_and_delete() {
  mark_log
  start_program "$project"
  until_true logged_since "load project file : " || fail "the project was not loaded"
  deleted() { logged_since "delete object num=1"; }
  press_delete() { xdotool windowactivate --sync "$window" key --clearmodifiers Delete 2>/dev/null || true; }
  retried deleted press_delete || fail "the Delete key deleted nothing"
}

for signal in TERM HUP; do
  rm -rf "$data/Backup" "$data/resume.vpj2"
  start_and_delete
  kill -s "$signal" "$app_pid"
  wait_program_end
  logged_since "ended from outside by signal" || fail "SIG$signal: the program did not end its own way: $(since_start | tail -5)"
  [ "$(backups | wc -l)" -eq 1 ] || fail "SIG$signal: no emergency backup: $(ls "$data/Backup" 2>/dev/null)"
  backup=$(backups)
  holds_object "$project" || fail "the project file changed"
  ! holds_object "$backup" || fail "SIG$signal: the backup lacks the edit"
  grep -qF "file=$project" "$backup" || fail "SIG$signal: the backup does not name its project"
  [ -f "$data/resume.vpj2" ] || fail "SIG$signal: no resume file"
  ! holds_object "$data/resume.vpj2" || fail "SIG$signal: the resume file lacks the edit"
  [ -n "$(records)" ] || fail "SIG$signal: the run was recorded as ended cleanly"

  # The next start offers the backup; OK opens it.
  mark_log
  start_program
  offered() { logged_since "backup newer than the project : $backup"; }
  until_true offered || fail "SIG$signal: the backup was not offered: $(since_start | tail -5)"
  opened() { logged_since "load project file : $backup"; }
  # The box is the program's smallest window (it bears the main window's name).
  box_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
      xwininfo -id "$w" 2>/dev/null | awk -v w="$w" '/Width:/{x=$2} /Height:/{y=$2} END{print x * y, w}'
    done | sort -n | awk 'NR == 1 {print $2}'
  }
  answer_ok() {
    local box
    [ "$(shown_count)" -ge 2 ] || return 0
    box=$(box_window)
    [ -n "$box" ] && xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null || true
  }
  retried opened answer_ok || fail "SIG$signal: OK did not open the backup"
  # Still unsaved: the next signal backs it up again and the program ends.
  kill -s "$signal" "$app_pid"
  wait_program_end
done

# Without unsaved work the signal ends the program as a close does.
rm -rf "$data/Backup" "$data"/running.*.pid
mark_log
start_program "$project"
until_true logged_since "load project file : " || fail "the project was not loaded"
kill -s TERM "$app_pid"
wait_program_end
logged_since "ended from outside by signal" || fail "the program did not end its own way"
[ -z "$(backups)" ] || fail "a backup without unsaved work"
[ -z "$(records)" ] || fail "the run was not recorded as ended cleanly: $(records)"
holds_object "$data/resume.vpj2" || fail "the resume file lacks the project"
echo "end signal: 1 passed, 0 failed"
