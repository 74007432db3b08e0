#!/usr/bin/env bash
# The real program's first start on an English desktop (LANG=C.UTF-8) on its
# own Xvfb screen: the shipped English file is installed into the data folder
# and the editor comes up in English; the language dialog switches to the
# built-in texts and back at run time, the menus and dialogs following; on
# a desktop whose locale is not generated Ctrl+N opens the project dialog.
# A dialog's title (the text of the menu entry that opened it) is read back
# from the window.
# Usage: english-start.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-english-start
export XDG_DATA_HOME="$work/xdg"
data="$XDG_DATA_HOME/velmo2"
# No settings file but the log's (the arrival of keys and clicks): the first
# start. An English desktop.
mkdir -p "$data"
printf '[Logger]\r\nFileLogLevel=1\r\n' > "$data/velmo2.ini"
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

start_window_manager || fail "the window manager did not start"
start_program


[ -f "$data/Language/English.vln2" ] || fail "the first start did not install the English file: $(ls -R "$data")"
until_true painted || fail "the main window did not draw its panels"

source "$(dirname "${BASH_SOURCE[0]}")/language-dialog.sh"
# The Settings popup (two to the left of File), its last entry (End, however
# often it comes): the language dialog, whose title must read as given.
open_language_dialog() {
  open_file_popup
  popup_step Left 2
  language_title=$1
  opened() { find_dialog "$language_title"; }
  shows_after opened xdotool key End Return || fail "no dialog \"$1\" from the Settings popup:$(visible_list)"
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
}

# English from the start: the entry and the dialog read "Language settings".
open_language_dialog "Language settings"
# "Default": the built-in texts.
choose_language Home "Language settings"
open_language_dialog "言語の設定"
# Back to English.
choose_language End "言語の設定"
open_language_dialog "Language settings"
# Escape in the dialog titled $1.
escape_dialog() {
  find_dialog "$1" || fail "no dialog \"$1\" to press Escape in"
  xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape
}
gone_english() { dialog_gone "Language settings"; }
shows_after gone_english escape_dialog "Language settings" || fail "the dialog stayed after Escape"

# The File popup's last entry ("Quit") ends the program, which keeps English.
until_true windows_shown 1 || fail "a popup stayed open:$(visible_list)"
quit_from_file_popup
language=$(tr -d '\r' < "$data/velmo2.ini" | sed -n '/^\[Translate\]/,/^\[/p' | grep '^Language=' || true)
[ "$language" = "Language=English" ] || fail "the language kept is not English: $language"

# A desktop whose locale the C library lacks (en_US.UTF-8 where it is not
# generated; GTK falls back to C): the keys still reach their commands, and
# Ctrl+N opens the project dialog.
export LANG=en_US.UTF-8
start_program
until_true painted || fail "the main window did not draw its panels under $LANG"
new_dialog_shown() { find_dialog "Create project"; }
press_ctrl_n() { xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+n; }
step_shows "Ctrl+N opening \"Create project\" under $LANG" new_dialog_shown press_ctrl_n
gone_create() { dialog_gone "Create project"; }
shows_after gone_create escape_dialog "Create project" || fail "the project dialog stayed after Escape"
until_true windows_shown 1 || fail "a popup stayed open:$(visible_list)"
quit_from_file_popup
echo "english start: 1 passed, 0 failed"
