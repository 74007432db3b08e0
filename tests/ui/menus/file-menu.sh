#!/usr/bin/env bash
# Drives the program's File menu on its own Xvfb screen with a window
# manager: the popup opened with the mouse shows its items at once; Escape in
# the recent projects' submenu, opened by hovering its entry, closes the
# submenu alone; a recent project is opened with the mouse as a person does
# (a click on the label, the recent projects' entry hovered until its submenu
# shows, one click on the project), another with the keys, then "終了" ends
# the program cleanly; the log shows each project was loaded.
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/window-test.sh" velmo-file-menu

program_settings 640 480
# Two projects in the history, each named as it is in the file.
project_file() {
  printf '[project]\r\nfile=%s\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n' "$1" > "$1"
}
first="$work/first.vpj2"
second="$work/second.vpj2"
project_file "$first"
project_file "$second"
printf '[project]\r\n1=%s\r\n2=%s\r\n' "$first" "$second" > "$data/history.ini"
loaded() { grep -hF "load project file : $1" "$data"/Log/* 2>/dev/null | wc -l; }

start_window_manager || fail "the window manager did not start"
start_program

# The program's visible windows: the main window and each open popup.
# Opens the File popup by clicking its label on the bar.
open_file_menu() { open_file_popup; }

# The first opening with the mouse shows the popup with its items, not the
# strip of an empty one.
popup_filled() { local h; h=$(popup_heights | head -1); [ -n "$h" ] && [ "$h" -gt 100 ]; }

# With the mouse: the File popup's third entry (the recent projects) is
# hovered until its submenu shows. The popup's nine entries are equally
# tall, its three separators one pixel each; the submenu's two entries
# halve it.
submenu_shown() {
  local l id x y w h types _
  sub_popup=""
  list_windows || true
  for l in "${shown_list[@]}"; do
    read -r id x y w h types _ <<<"$l"
    [[ $types == *_MENU* ]] && [ "$id" != "$file_popup" ] && { sub_popup=$id; read -r sx sy sw sh <<<"$x $y $w $h"; }
  done
  [ -n "$sub_popup" ]
}
hover_recent() { xdotool mousemove $((px + pw / 3)) $((py + (ph - 3) * 5 / 18)); }
hover_recent_submenu() {
  open_file_menu
  until_true popup_filled || fail "the File popup opened at heights $(popup_heights | tr '\n' ' ')"
  list_windows
  file_popup="" sub_popup=""
  for l in "${shown_list[@]}"; do
    read -r id x y w h types _ <<<"$l"
    [[ $types == *_MENU* ]] && { file_popup=$id; read -r px py pw ph <<<"$x $y $w $h"; }
  done
  [ -n "$file_popup" ] || fail "no File popup among$(visible_list)"
  step_shows "hovering the recent projects' entry opening its submenu" submenu_shown hover_recent
}

# Escape in the submenu closes it alone, the File popup staying open: the
# next Escape closes that. (Had the first closed both, the second would
# find nothing to close.)
hover_recent_submenu
press_escape() { xdotool key Escape; }
only_file_popup() { list_menus; [ "${#open_menus[@]}" -eq 1 ] && [ "${open_menus[0]}" = "$file_popup" ]; }
step_shows "Escape in the recent projects' submenu closing it alone" only_file_popup press_escape
shows_after no_menus press_escape || fail "Escape after the submenu closed did not close the File popup:$(visible_list)"
# Moved off the popup's place before it opens again: the hover that follows is a move.
xdotool mousemove 5 300

# The second entry of the submenu (the second project) clicked once.
hover_recent_submenu
second_opened() { windows_shown 1 && [ "$(loaded "$second")" -eq 1 ]; }
click_second() { xdotool mousemove $((sx + sw / 3)) $((sy + sh * 3 / 4)) click 1; }
step_shows "one click on the second recent project opening it" second_opened click_second

# With the keys: the third entry (the recent projects), into its submenu,
# its second entry (now the first project), Return.
open_file_menu
until_true popup_filled || fail "the File popup opened at heights $(popup_heights | tr '\n' ' ')"
xdotool key Down Down Down Right
until_true windows_shown 3 || fail "the recent-project submenu did not open"
first_opened() { windows_shown 1 && [ "$(loaded "$first")" -eq 1 ]; }
down_return() { xdotool key Down Return; }
step_shows "Down and Return in the submenu opening the first project" first_opened down_return

# The last entry ends the program.
quit_from_file_popup
echo "file menu: 1 passed, 0 failed"
