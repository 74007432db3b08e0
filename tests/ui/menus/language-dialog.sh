# The language dialog of a program started by window-test.sh ($app_pid):
# found by its title into $dialog, chosen from by keys once it holds still.
# Sourced by the menu tests that switch the language.
dialog=""
find_dialog() { find_named "^$1\$"; dialog=$found_window; [ -n "$dialog" ]; }
dialog_gone() { ! find_dialog "$1"; }
# The dialog is the active window (it takes the keyboard as it opens, as a
# person sees it) and its picture holds still for two shots in a row: drawn,
# with its focus in the list. A Tab taken twice would move to Cancel, so the
# keys wait for this rather than being pressed again.
dialog_still() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog" ] || return 1
  ask grab dialog window "$dialog" && ask save dialog "$work/d1.png" || return 1
  [ -f "$work/d2.png" ] && [ "$(differing "$work/d1.png" "$work/d2.png")" -eq 0 ] && return 0
  mv "$work/d1.png" "$work/d2.png"
  return 1
}
# The main window's menu bar (its labels at the top left) as a picture named
# by $1.
menu_bar_shot() { ask grab bar-window window "$window" && ask crop "$1" bar-window 0 0 320 24; }
# The menu bar shows other labels than before the choice: built again in the
# other language.
menu_bar_changed() { menu_bar_shot bar-now && ask differing bar-now bar-before 4 && [ "${query_answer[0]}" -gt 0 ]; }
# A popup menu of the program is open and filled (taller than a strip).
filled_menu_open() { count_menus; [ "$menu_count" -gt 0 ] && popup_taller 100; }
# Picks the list's first (Home: the built-in texts) or last (End: English)
# language and presses OK in the dialog titled $2, and clicks the first label
# of the menu bar straight after, as a person who goes on at once does: the
# click reaches the program while it builds the bar again in the other
# language, and must open that label's popup of the rebuilt bar. The program
# is held still while the keys and the click are made, so that all of them
# wait for it together however quick it is. The popup is closed again by
# Escape; returns once the bar reads in the language chosen (always another
# than before) and no popup is open.
choose_language() {
  rm -f "$work/d2.png"
  until_true dialog_still || fail "the dialog \"$2\" did not hold still"
  menu_bar_shot bar-before || fail "no picture of the menu bar: $query_error"
  kill -STOP "$app_pid"
  xdotool key "$1" Tab Return mousemove --window "$window" 20 10 click 1
  kill -CONT "$app_pid"
  until_true dialog_gone "$2" || fail "the dialog \"$2\" stayed"
  until_true filled_menu_open ||
    fail "the click on the menu bar made as the dialog \"$2\" closed opened no popup:$(visible_list) $(input_log | grep '\] input: ' | tail -6)"
  until_true menu_bar_changed || fail "the menu bar was not built again in the language chosen"
  xdotool key Escape
  until_true windows_shown 1 || fail "Escape did not close the popup:$(visible_list)"
}
