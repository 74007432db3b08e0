#!/usr/bin/env bash
# The mark of a script a limit stopped, in the object settings panel of the
# real program on its own Xvfb screen with a window manager, at the panel's
# default width, in Japanese and in English: the block's header shows a sign
# ahead of the block's name, and a line of its own under the header tells it
# in words, both whole (the panel's log says what each drew and whether it had
# to cut it).
# Usage: script-stopped-mark.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../support/settings-test.sh" velmo-script-stopped-mark
language_file="$(dirname "${BASH_SOURCE[0]}")/../../data/Language/English.vln2"

start_window_manager || fail "the window manager did not start"
box_up() { find_other "$window"; }
answer_box() {
  find_other "$window" || fail "no box to answer:$(visible_list)"
  xdotool windowactivate --sync "$other_window" key --clearmodifiers Return
}
one_window() { windows_shown 1; }

# Cases: the language, what the header shows, what the line under it shows.
cases=(
  "|■ スクリプト制御|スクリプトを止めました"
  "English|■ Script control|The script was stopped"
)
passed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r language header line <<<"$entry"
  rm -rf "$work/xdg"
  program_settings 1200 800
  printf '[Script]\r\nTimeLimit=1\r\n' >> "$data/velmo2.ini"
  if [ -n "$language" ]; then
    sed -i "s/^Language=\r\$/Language=$language\r/" "$data/velmo2.ini"
    mkdir -p "$data/Language"
    cp "$language_file" "$data/Language/"
  fi
  project="$work/stopped.vpj2"
  square_project <<PROJECT
X=0.00
PROJECT
  # The script control goes between the figure and its drawing.
  awk '$0=="[0.1]" { print "[0.1]"; print "effect.name=スクリプト制御"; print "スクリプト=while true do end"; print "[0.2]"; next }
    { print }' "$project" > "$project.new" && mv "$project.new" "$project"
  start_settings_program
  until_true box_up || fail "${language:-Japanese}: the stop was not told in a box:$(visible_list) $(log | tail -5)"
  shows_after one_window answer_box || fail "${language:-Japanese}: the box did not close"
  choose_object "block \[スクリプト制御\] header"
  shows() { logged "block [スクリプト制御] $1"; }
  until_true shows "header shows '$header'" ||
    fail "${language:-Japanese}: the header does not show '$header' whole: $(log | grep -F 'block [スクリプト制御]' | tail -3)"
  until_true shows "stopped line shows '$line'" ||
    fail "${language:-Japanese}: no line shows '$line': $(log | grep -F 'block [スクリプト制御]' | tail -3)"
  ! shows "stopped line shows '$line' cut short" || fail "${language:-Japanese}: the line is cut short"
  close_through_window_manager "$window" "${language:-Japanese}"
  passed=$((passed + 1))
done
echo "script stopped mark: 1 passed, 0 failed ($passed languages)"
