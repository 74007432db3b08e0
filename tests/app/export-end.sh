#!/usr/bin/env bash
# Ends the real program from outside while it exports, on its own Xvfb screen
# with a window manager: the project's object deleted (unsaved work), then
# "ファイル" → "ファイル出力" → "AVIファイル出力" to a long scene, and SIGNAL
# (TERM, HUP, INT) sent once the export has begun. Each case is
# SOUND:SIGNAL:TARGET[:WRITER], on a data folder of its own:
#   SOUND   sound   the scene holds a tone on a layer of its own
#           silent  pictures only
#   TARGET  earlier a file of the export's name is there before (the save
#                   dialog's question whether to replace it is answered Yes)
#           fresh   no file of that name
#   WRITER  avi     (the default) the built-in AVI writer
#           plugin  the example output plug-in, which writes the file itself
#                   (over an earlier file from its start)
# The program ends with code 0 and no sanitizer report, its work in an
# emergency backup, and leaves nothing that passes for the whole export: the
# AVI writer the earlier file as it was, or no file, and nothing else beside
# it; the plug-in what it wrote renamed "<name>.incomplete". The next start
# offers the backup (OK opens it) and then tells that the export was cut
# short, naming the file and what became of the part written.
# Usage: export-end.sh PROGRAM OUTPUT_PLUGIN SOUND:SIGNAL:TARGET[:WRITER]...   (run on a screen of its own)
set -Eeuo pipefail
program=$(realpath "$1")
output_plugin=$(realpath "$2")
shift 2
source "$(dirname "${BASH_SOURCE[0]}")/../support/window-test.sh" velmo-export-end
trap '[ "$BASH_SUBSHELL" -ne 0 ] || echo "FAIL: line $LINENO (${FUNCNAME[*]:-main}): a command failed with $?: $BASH_COMMAND" >&2' ERR

# A tone to loop under the whole scene.
tone="$work/tone.wav"
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -ac 2 -c:a pcm_s16le -y "$tone"
# A scene of 9000 frames (five minutes): no export of it ends within a test.
# The object on layer 1 has the focus: Delete deletes it.
scene_project() {
  printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\ncursor.frame=0\r\ndisplay.frame=0\r\ndisplay.layer=0\r\ndisplay.zoom=30000\r\n' "$1"
  printf '[0]\r\nlayer=0\r\nframe=0,8999\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n'
  printf '[1]\r\nlayer=1\r\nfocus=1\r\nframe=0,9\r\n[1.0]\r\neffect.name=図形\r\n[1.1]\r\neffect.name=標準描画\r\n'
  [ "$2" = sound ] || return 0
  printf '[2]\r\nlayer=2\r\nframe=0,8999\r\n[2.0]\r\neffect.name=音声ファイル\r\n再生位置=0.000,0.000,再生範囲,0\r\n再生速度=100.00\r\nファイル=%s\r\nループ再生=1\r\n[2.1]\r\neffect.name=音声再生\r\n音量=100.00\r\n左右=0.00\r\n' "$tone"
}

start_window_manager || fail "the window manager did not start"

source "$(dirname "${BASH_SOURCE[0]}")/../support/end-test.sh"
cut_short_records() { ls "$data"/export-cut-short.*.txt 2>/dev/null || true; }

box_shown() {
  by_size
  [ -n "$largest" ] && [ "$smallest" != "$largest" ]
}
press_in_box() {
  box_shown || return 0
  xdotool windowactivate --sync "$smallest" key --clearmodifiers "$1" 2>/dev/null || true
}

# Waits for the program's end: code 0, and no sanitizer report.
wait_end_request() {
  local code=0
  until_true program_exited || fail "$name: the program did not end: $(since_start | tail -5)"
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq 0 ] || fail "$name: the program ended with $code: $(tail -20 "$work/out.txt")"
  ! grep -qE 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$work/out.txt" || fail "$name: a sanitizer report: $(cat "$work/out.txt")"
}

passed=0
case_number=0
for step in "$@"; do
  IFS=: read -r sound signal target_kind writer <<<"$step"
  writer=${writer:-avi}
  name="$sound, SIG$signal, $target_kind, $writer"
  case_number=$((case_number + 1))
  rm -rf "$work/xdg"
  program_settings 1100 760
  printf '[Edit]\r\nEditResume=1\r\nAutoBackup=0\r\n' >> "$data/velmo2.ini"
  if [ "$writer" = plugin ]; then
    mkdir -p "$data/Plugin"
    cp "$output_plugin" "$data/Plugin/RawOut.vou2"
    target_name=clip.vraw writer_index=3 writer_title='Raw Example Writer'
  else
    target_name=clip.avi writer_index=0 writer_title='AVIファイル出力'
  fi
  folder="$work/case-$case_number"
  mkdir -p "$folder"
  project="$folder/project.vpj2"
  scene_project "$project" "$sound" > "$project"
  target="$folder/$target_name"
  earlier="an earlier export of case $case_number"
  [ "$target_kind" = fresh ] || printf '%s' "$earlier" > "$target"

  # The work: the object deleted, not saved.
  mark_log
  start_program "$project"
  until_true logged_since "load project file : $project" || fail "$name: the project was not loaded"
  main=$(main_window)
  deleted() { logged_since "delete object num=1"; }
  press_delete() { xdotool windowactivate --sync "$main" key --clearmodifiers Delete 2>/dev/null || true; }
  shows_after deleted press_delete || fail "$name: the Delete key deleted nothing"

  # The export, through the menus and the save dialog.
  find_chooser() { find_named "^$writer_title\$" && chooser=$found_window; }
  shows_after find_chooser export_way "$writer_index" || fail "$name: no save dialog for the export"
  started() { logged_since "export file start : $target"; }
  if [ "$target_kind" = fresh ]; then
    shows_after started type_in_chooser "$chooser" "$target" || fail "$name: the export did not start: $(since_start | tail -5)"
  else
    # The dialog asks whether to replace the earlier file.
    # (A window of the program that was not there before the name was typed.)
    shown_before=$(shown_windows)
    replace_asked() {
      local w
      for w in $(shown_windows); do
        grep -qxF "$w" <<<"$shown_before" || { question=$w; return 0; }
      done
      return 1
    }
    shows_after replace_asked type_in_chooser "$chooser" "$target" || fail "$name: no question whether to replace the earlier file"
    answer_yes() { xdotool windowactivate --sync "$question" key --clearmodifiers Return 2>/dev/null || true; }
    shows_after started answer_yes || fail "$name: the export did not start: $(since_start | tail -5)"
  fi
  before=$(backups | wc -l)

  kill -s "$signal" "$app_pid"
  wait_end_request
  logged_since "ended from outside by signal" || fail "$name: the program did not end its own way: $(since_start | tail -5)"
  logged_since "export cut short by the end of the program : $target" || fail "$name: the export was not cut short: $(since_start | grep -F 'export' | tail -5)"
  # Nothing passes for the whole export.
  if [ "$writer" = plugin ]; then
    [ ! -e "$target" ] || fail "$name: the plug-in's cut-short file is left under the name"
    [ "$(head -c 4 "$target.incomplete")" = VRAW ] || fail "$name: the part the plug-in wrote is not named as incomplete"
    kept="出力途中のファイル : $target.incomplete"
  elif [ "$target_kind" = fresh ]; then
    [ ! -e "$target" ] || fail "$name: a cut-short file of $(stat -c %s "$target") bytes is left under the name"
  else
    [ "$(cat "$target")" = "$earlier" ] || fail "$name: the earlier file was replaced by $(stat -c %s "$target") bytes"
  fi
  [ "$writer" = plugin ] || kept="出力途中のファイルは残していません"
  left=$(cd "$folder" && ls -A | grep -vxF -e project.vpj2 -e "$target_name" -e "$target_name.incomplete" || true)
  [ -z "$left" ] || fail "$name: left beside the export: $left"
  # The work is kept as by every other end request.
  [ "$(backups | wc -l)" -eq $((before + 1)) ] || fail "$name: no emergency backup"
  [ -n "$(records)" ] || fail "$name: the run was recorded as ended cleanly"
  [ -n "$(cut_short_records)" ] || fail "$name: the cut-short export is not recorded for the next start"

  # The next start offers the work, then tells of the export.
  backup=$(backups | sort | tail -1)
  mark_log
  start_program
  offered() { logged_since "backup newer than the project : $backup"; }
  until_true offered || fail "$name: the backup was not offered: $(since_start | tail -5)"
  until_true box_shown || fail "$name: no box offers the backup"
  opened() { logged_since "load project file : $backup"; }
  shows_after opened press_in_box Return || fail "$name: OK did not open the backup"
  # The box's text as the log holds it, line by line.
  error_boxes() { since_start | tr -d '\r' | grep -A6 -F "show error dialog." || true; }
  told() {
    local boxes
    boxes=$(error_boxes)
    grep -qF "前回はファイル出力の途中でアプリケーションが終了しました。出力は完了していません。" <<<"$boxes" &&
      grep -qxF "$target" <<<"$boxes" && grep -qxF "$kept" <<<"$boxes"
  }
  until_true told || fail "$name: the next start did not tell that the export was cut short: $(error_boxes | tail -8)"
  until_true box_shown || fail "$name: no box tells of the export"
  box_gone() { ! box_shown; }
  shows_after box_gone press_in_box Return || fail "$name: the box did not close"
  [ -z "$(cut_short_records)" ] || fail "$name: the export is still recorded to tell: $(cut_short_records)"
  kill -s TERM "$app_pid"
  wait_end_request
  passed=$((passed + 1))
done
echo "export end ($passed cases): 1 passed, 0 failed"
