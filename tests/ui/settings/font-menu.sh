#!/usr/bin/env bash
# The font menu of a text object's font row, in the real program on its own
# Xvfb screen with a window manager, on a desktop without a language and a
# data folder the program has not written font menu settings into: one click
# on the row's name button opens the menu with the installed fonts in it,
# and Escape closes it.
# Usage: font-menu.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-font-menu

program_settings 1200 1000
tall_settings_panel
export LC_ALL=C.UTF-8
project="$work/font.vpj2"
text_project 80 abc </dev/null
sed -i 's/^テキスト=abc$/&\nフォント=DejaVu Sans/' "$project"
start_settings_program
choose_object
name="font row \[フォント\] name"
until_eval 'test -n "$(place "$name")"' || fail "choosing the text showed no font row: $(log | tail -5)"
logged "register font [DejaVu Sans]" || fail "DejaVu Sans is not among the fonts: $(log | grep 'register font' | head -5)"

# The height of the open popup menu (a window of a menu's type), in $menu_h.
menu_h=0
menu_height() { list_menus; [ ${#open_menus[@]} -gt 0 ] && window_geometry "${open_menus[0]}" && menu_h=$HEIGHT; }
# Taller than four lines: the fonts are listed.
fonts_listed() { menu_height && [ "$menu_h" -gt 100 ]; }
read -r x y w h <<<"$(place "$name")"
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
until_true menu_height || fail "one click on the font row's name opened no menu:$(visible_list)"
until_true fonts_listed || fail "one click on the font row's name opened a menu $menu_h pixels high, with no font in it"
xdotool key Escape
until_true windows_shown 1 || fail "Escape did not close the font menu:$(visible_list)"
echo "font menu: 1 passed, 0 failed"
