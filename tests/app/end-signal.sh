#!/usr/bin/env bash
# Ends the real program from outside, as a logout, a shutdown, `kill` or
# Ctrl+C in its terminal does, on its own Xvfb screen with a window manager,
# whatever is on screen. Each case is WHAT:SIGNAL, run as a chain of starts:
# the first opens the project and deletes its object through the window,
# each later one opens the backup the one before left (the start offers it,
# OK opens it). Then WHAT is put on screen and SIGNAL (TERM, HUP, INT) sent:
#   none      nothing but the main window
#   question  the question before the close drops the work
#   dialog    the scene dialog (a new scene's, from the scene list's menu)
#   files     the file dialog of save as (Ctrl+Shift+S; Ctrl+O would first ask
#             whether to drop the unsaved work)
#   menu      the File popup menu
# The program ends with code 0, its unsaved work in an emergency backup and
# in the resume file, and the next start offers the backup.
#   main      the signal on the main thread: an input plug-in reading the
#   thread    project's movie at frame 20 or 21, whichever the start did not
#             open at (the cursor moved there on the ruler: the frame is
#             read only then), makes the main thread, or a thread of its own, meet
#             SEGV, BUS, FPE, ILL or ABRT by a real fault, or raises TERM,
#             HUP or INT there: the emergency backup is written all the same
#             (the faults delete the resume file), and the next start offers
#             it.
#   call      the same in the plug-in's read itself, on the editor's thread
#             that calls it (a fault there is caught and only the file is
#             lost: ABRT)
#   script    the same on the render thread that runs a script: the
#             movie's script filter calls os.date at each frame, and in the
#             call (the example plug-in preloaded as the C library's strftime)
#             meets the signal at that frame
#   offer     the offer of the backup at start-up, unanswered: the program
#             ends, writing nothing; the next start offers the backup again
#   clean     (last) the offer is declined and a project opened whose missing
#             image brings up its box: without unsaved work the program ends
#             as a close does: no backup, no run left to offer, the project
#             in the resume file
# Usage: end-signal.sh PROGRAM PLUGIN WHAT:SIGNAL...   (run on a screen of its own)
set -Eeuo pipefail
program=$(realpath "$1")
plugin=$(realpath "$2")
shift 2
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-end-signal
# A command that fails outside a check ends the script: it says which.
# (Inside functions too; not inside the command substitutions whose status a
# caller looks at.)
trap '[ "$BASH_SUBSHELL" -ne 0 ] || echo "FAIL: line $LINENO (${FUNCNAME[*]:-main}): a command failed with $?: $BASH_COMMAND" >&2' ERR

program_settings 1100 760
printf '[Edit]\r\nEditResume=1\r\nAutoBackup=0\r\n' >> "$data/velmo2.ini"
# The example reader and a movie of 30 frames of 4 x 2 pixels in its format.
mkdir -p "$data/Plugin"
cp "$plugin" "$data/Plugin/RawIn.vin2"
movie="$work/movie.vraw"
{
  printf 'VRAW'
  for n in 4 2 24 30 30 1 0 0 0 0; do printf "\\x$(printf %02x "$n")\\x00\\x00\\x00"; done
  head -c 720 /dev/zero
} > "$movie"
project="$work/project.vpj2"
head='[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\ncursor.frame=0\r\ndisplay.frame=0\r\ndisplay.layer=0\r\ndisplay.zoom=30000\r\n[0]\r\nlayer=1\r\nfocus=1\r\nframe=0,10,29\r\nclipping=1\r\n'
printf "$head"'[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n[1]\r\nlayer=0\r\nframe=0,29\r\n[1.0]\r\neffect.name=動画ファイル\r\nファイル=%s\r\n[1.1]\r\neffect.name=スクリプト制御\r\nスクリプト=os.date("velmo-fault "..obj.frame)\r\n[1.2]\r\neffect.name=標準描画\r\n' "$project" "$movie" > "$project"
# A project whose image is missing.
pictures="$work/pictures.vpj2"
printf "$head"'[0.0]\r\neffect.name=画像ファイル\r\nファイル=%s\r\n[0.1]\r\neffect.name=標準描画\r\n' "$pictures" "$work/gone.png" > "$pictures"

start_window_manager || fail "the window manager did not start"

source "$(dirname "${BASH_SOURCE[0]}")/../support/end-test.sh"
newest_backup() { backups | sort | tail -1; }
holds_object() { grep -qF 'effect.name=図形' "$1"; }

box_window() { by_size; echo "$smallest"; }
# A box of the program's name over the main window.
box_shown() {
  by_size
  [ -n "$largest" ] || return 1
  find_named '^Velmo Kirta2$' "$largest"
}
press_in_box() {
  local box
  box_shown || return 0
  box=$(box_window)
  [ -n "$box" ] && xdotool windowactivate --sync "$box" key --clearmodifiers "$1" 2>/dev/null || true
}

# Starts the program on FILE (by default the project). With no run left to
# offer it opens the file, and deletes the project's object with the Delete
# key; otherwise it waits for the offer of the newest backup, which ANSWER
# (Return, Escape, or nothing) answers.
start_step() {
  local answer=$1 file=${2:-$project}
  mark_log
  if [ -z "$(records)" ]; then
    start_program "$file"
    until_true logged_since "load project file : $file" || fail "$file was not loaded"
    window=$(main_window)
    [ "$file" = "$project" ] || return 0
    deleted() { logged_since "delete object num=1"; }
    press_delete() { xdotool windowactivate --sync "$window" key --clearmodifiers Delete 2>/dev/null || true; }
    shows_after deleted press_delete || fail "the Delete key deleted nothing"
    return 0
  fi
  offered_backup=$(newest_backup)
  start_program "$file"
  offered() { logged_since "backup newer than the project : $offered_backup"; }
  until_true offered || fail "the backup was not offered: $(since_start | tail -5)"
  until_true box_shown || fail "no box offers the backup"
  [ -n "$answer" ] || return 0
  # Answered once the box is gone, or once a file loads: declined, the
  # start opens FILE, whose own box (a missing image's) may follow the
  # offer's sooner than a look at the screen sees the gap between them.
  answered() { ! box_shown || logged_since "load project file : "; }
  shows_after answered press_in_box "$answer" || fail "the offer did not take $answer"
  window=$(main_window)
  [ "$answer" = Return ] || return 0
  until_true logged_since "load project file : $offered_backup" || fail "OK did not open the backup"
}

# What each case puts on screen; true once it shows.
scene_dialog() { find_named '^シーンを作成$'; }
# The file dialog: a window of the program besides the main one, taller
# than any box.
file_dialog() {
  local l id x y w h _
  by_size
  [ -n "$largest" ] || return 1
  for l in "${shown_list[@]}"; do
    read -r id x y w h _ <<<"$l"
    [ "$id" != "$largest" ] && [ "$h" -gt 300 ] && return 0
  done
  return 1
}
menu_open() { count_menus; [ "$menu_count" -ge 1 ]; }
close_window() { wmctrl -i -c "$window" || true; }
press_key() { xdotool windowactivate --sync "$window" key --clearmodifiers "$1" 2>/dev/null || true; }
click_file_label() { wait_menus_closed; xdotool mousemove --window "$window" 20 10 click 1; }
# The scene list's own menu, below its rows: its first entry "シーンを新規作成"
# opens the scene dialog.
scene_menu_first() {
  local place r X Y W H
  place=$(since_start | grep -o "scene list rows at [0-9]*,[0-9]* [0-9]*x[0-9]*" | tail -1)
  [ -n "$place" ] || fail "the scene list never placed its rows: $(since_start | tail -5)"
  r=${place##* at }
  X=${r%%,*}; r=${r#*,}; Y=${r%% *}; r=${r#* }; W=${r%%x*}; H=${r#*x}
  wait_menus_closed
  xdotool mousemove --sync $((X + W / 2)) $((Y + H * 3)) click 3
  until_true menu_open || return 0
  xdotool key Down Return
}
# The cursor on frame $fault_frame, by a click on the ruler above the timeline's rows.
click_fault_frame() {
  local rows place lh X0 Y0
  rows=$(since_start | grep -o "timeline rows at [0-9]*,[0-9]* [0-9]*x[0-9]*, [0-9]* high" | tail -1)
  [ -n "$rows" ] || fail "the timeline never showed its rows: $(since_start | tail -5)"
  read -r _ _ _ place _ lh _ <<<"$rows"
  X0=${place%%,*}; Y0=${place#*,}
  xdotool mousemove $((X0 + fault_frame * 3 + 1)) $((Y0 - 5)) click 1
}
show() {
  case "$1" in
    none) ;;
    question) shows_after box_shown close_window || fail "the close did not ask" ;;
    dialog) shows_after scene_dialog scene_menu_first || fail "no scene settings dialog: $(since_start | tail -5)" ;;
    files) shows_after file_dialog press_key ctrl+shift+s || fail "Ctrl+Shift+S showed no file dialog: $(since_start | tail -5)" ;;
    menu) shows_after menu_open click_file_label || fail "the File popup did not open" ;;
    *) fail "no such case: $1" ;;
  esac
}

# Waits for the program's end by the signal (a fault's), or with code 0
# (a request's, served its own way).
wait_program_signal() {
  local code=0 expected=$((128 + $(kill -l "$1")))
  until_true program_exited || fail "the program did not end: $(tail -5 "$work/out.txt")"
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq "$expected" ] || [ "$code" -eq 0 ] || fail "SIG$1: the program ended with $code: $(tail -5 "$work/out.txt")"
  ended_by=$code
}

passed=0
asan=${ASAN_OPTIONS:-}
for step in "$@"; do
  what=${step%%:*}
  signal=${step##*:}
  before=$(backups | wc -l)
  name="$what, SIG$signal"
  ended_by=0
  case "$what" in
    offer)
      start_step ""
      resume=$(md5sum < "$data/resume.vpj2")
      kill -s "$signal" "$app_pid"
      wait_program_end
      ;;
    clean)
      start_step Escape "$pictures"
      until_true logged_since "show error dialog." || fail "the missing image was not told"
      until_true box_shown || fail "no box tells of the missing image"
      kill -s "$signal" "$app_pid"
      wait_program_end
      ;;
    main | thread | call | script)
      # This start meets the signal; its sanitizer leaves the faults to the
      # program and writes no report of them.
      # The signal is met at a frame the start does not read by itself:
      # not the one the file it opens has the cursor at (the backup of a
      # fault met at frame 20 opens there).
      if [ -n "$(records)" ]; then opened=$(newest_backup); else opened=$project; fi
      fault_frame=20
      [ "$(sed -n 's/^cursor\.frame=\([0-9]*\).*/\1/p' "$opened" | head -1)" != 20 ] || fault_frame=21
      export VELMO_EXAMPLE_FAULT VELMO_EXAMPLE_FAULT_FRAME=$fault_frame
      VELMO_EXAMPLE_FAULT=$(echo "$what-$signal" | tr 'A-Z' 'a-z')
      export ASAN_OPTIONS="${asan:+$asan:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:use_sigaltstack=0:symbolize=0"
      [ "$what" != script ] || export LD_PRELOAD="$plugin"
      start_step Return
      unset VELMO_EXAMPLE_FAULT VELMO_EXAMPLE_FAULT_FRAME LD_PRELOAD
      export ASAN_OPTIONS="$asan"
      ! program_exited || fail "$name: the start met the signal before the cursor moved to frame $fault_frame"
      shows_after program_exited click_fault_frame || fail "$name: the program did not meet the signal at frame $fault_frame"
      wait_program_signal "$signal"
      ;;
    *)
      start_step Return
      show "$what"
      kill -s "$signal" "$app_pid"
      wait_program_end
      ;;
  esac
  holds_object "$project" || fail "$name: the project file changed"
  if [ "$what" != main ] && [ "$what" != thread ] && [ "$what" != call ] && [ "$what" != script ] || [ "$ended_by" -eq 0 ]; then
    logged_since "ended from outside by signal" || fail "$name: the program did not end its own way: $(since_start | tail -5)"
  fi
  case "$what" in
    offer)
      [ "$(backups | wc -l)" -eq "$before" ] || fail "$name: a backup of nothing"
      [ "$(md5sum < "$data/resume.vpj2")" = "$resume" ] || fail "$name: the resume file changed"
      [ -n "$(records)" ] || fail "$name: the run whose backup was offered is no longer told of"
      ;;
    clean)
      [ "$(backups | wc -l)" -eq "$before" ] || fail "$name: a backup without unsaved work"
      [ -z "$(records)" ] || fail "$name: a run is left to offer: $(records)"
      grep -qF "effect.name=画像ファイル" "$data/resume.vpj2" || fail "$name: the resume file lacks the project"
      ;;
    *)
      [ "$(backups | wc -l)" -eq $((before + 1)) ] || fail "$name: no emergency backup: $(ls "$data/Backup" 2>/dev/null) $(since_start | tail -3)"
      backup=$(newest_backup)
      ! holds_object "$backup" || fail "$name: the backup lacks the edit"
      grep -qF "file=$project" "$backup" || fail "$name: the backup does not name its project"
      if [ "$ended_by" -eq 0 ]; then
        ! holds_object "$data/resume.vpj2" || fail "$name: the resume file lacks the edit"
      else
        [ ! -e "$data/resume.vpj2" ] || fail "$name: the resume file outlived the fault"
      fi
      [ -n "$(records)" ] || fail "$name: the run was recorded as ended cleanly"
      ;;
  esac
  passed=$((passed + 1))
done
# The last unsaved work is offered, and OK opens it.
if [ "$what" != clean ]; then
  start_step Return
  kill -s TERM "$app_pid"
  wait_program_end
fi
echo "end signal ($passed cases): 1 passed, 0 failed"
