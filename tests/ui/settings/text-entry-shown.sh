#!/usr/bin/env bash
# A text object chosen in the real program, on its own Xvfb screen, in a
# small window and in one that fills the screen: the settings panel shows the
# object's text entry whole, inside the panel below its header, however far
# down its block the entry lies.
# Usage: text-entry-shown.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-text-entry-shown

# Cases: the main window's width and height.
cases=("900 620" "1270 990")
passed=0
for entry in "${cases[@]}"; do
  read -r width height <<<"$entry"
  rm -rf "$work/xdg"
  program_settings "$width" "$height"
  project="$work/text.vpj2"
  text_project 40 'one\ntwo' </dev/null
  start_settings_program
  choose_object "text row \[テキスト\] entry"
  # The entry's newest place lies inside the panel's, below the panel's
  # header strip, with room to spare at the bottom: not cut off by its edge.
  inside() {
    local px py pw ph ex ey ew eh
    read -r px py pw ph <<<"$(place "settings panel \[\] area")"
    read -r ex ey ew eh <<<"$(place "text row \[テキスト\] entry")"
    [ -n "${eh:-}" ] && [ "$ey" -gt "$py" ] && [ $((ey + eh)) -lt $((py + ph)) ] && [ "$eh" -gt 40 ]
  }
  until_true inside || fail "${width}x$height: the text entry is not shown whole: panel $(place "settings panel \[\] area"), entry $(place "text row \[テキスト\] entry")"
  quit_from_file_popup
  passed=$((passed + 1))
done
echo "text entry shown: 1 passed, 0 failed ($passed cases)"
