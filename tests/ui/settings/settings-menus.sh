#!/usr/bin/env bash
# The object settings panel's block menu in the real program on its own Xvfb
# screen with a window manager: its "フィルタ効果を追加" adds ぼかし to a figure
# (its menu entry set first in the menu definitions), after the figure's
# output, and the saved project has it. The add button's popup opens the
# submenu of the category the pointer rests on.
# Usage: settings-menus.sh PROGRAM   (run on a screen of its own)
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../support/settings-test.sh" velmo-settings-menus

program_settings 1200 800
# ぼかし first in every effect menu, outside any submenu.
printf '[Effect.ぼかし]\r\norder=-1\r\nlabel=\r\nhide=0\r\n' >> "$data/velmo2.ini"

# A 640 x 360 scene with a figure on layer 0.
project="$work/menus.vpj2"
{ small_scene_head; cat; } > "$project" <<'PROJECT'
[0]
layer=0
frame=0,299
[0.0]
effect.name=図形
[0.1]
effect.name=標準描画
PROJECT

start_settings_program
# How many windows of the program are visible: the main window and its helpers, and each open popup on top.
more_than() { [ "$(shown_count)" -gt "$1" ]; }


# The figure (the list's only row): its block menu, from the header's newest
# place, adds ぼかし.
choose_object "block \[図形\] header"
base=$(shown_count)
add_blur() {
  wait_menus_closed
  local bx by bw bh menu
  read -r bx by bw bh <<<"$(place "block \[図形\] header")"
  xdotool mousemove --sync $((bx + bw / 3)) $((by + bh / 2)) click 3
  until_true more_than "$base" || return 0
  menu=$(shown_count)
  xdotool key Down Right
  until_true more_than "$menu" || return 0
  xdotool key Return
}
blur_added() { logged "set effect [ぼかし]"; }
shows_after blur_added add_blur || fail "no filter was added: $(log | grep -E "effect|ERROR" | tail -5)"
save
[ "$(saved 0.2 effect.name)" = "ぼかし" ] || fail "the saved figure has [$(saved 0.2 effect.name)] third, not ぼかし"
[ "$(saved 0.1 effect.name)" = "標準描画" ] || fail "the filter did not go after the figure's output"

# The settings panel's add button: its popup lists ぼかし, then the filters by
# category, each category a submenu (entries 28 pixels high). The pointer
# resting on the first category opens its submenu; moved in one jump onto the
# second, it closes that submenu and opens the second category's instead.
popup_open() { [ "$(menu_windows | wc -l)" -ge 1 ]; }
click_add() {
  wait_menus_closed
  local ax ay aw ah
  read -r ax ay aw ah <<<"$(place "header \[フィルタ効果を追加\] button")"
  xdotool mousemove --sync $((ax + aw / 2)) $((ay + ah / 2)) click 1
}
shows_after popup_open click_add || fail "a click on the add button opened no popup"
top=$(menu_windows | head -1)
window_geometry "$top" || fail "the popup went"
mx=$X my=$Y
submenu=""
other_submenu() { submenu=$(menu_windows | grep -vx "$top" | grep -vx "${1:-none}" | head -1); [ -n "$submenu" ]; }
xdotool mousemove --sync $((mx + 30)) $((my + 46))
until_true other_submenu || fail "the first category opened no submenu"
first=$submenu
xdotool mousemove --sync $((mx + 30)) $((my + 74))
first_gone() { ! menu_windows | grep -x "$first" >/dev/null && other_submenu "$first"; }
until_true first_gone || fail "the pointer on the second category left the first one's submenu open:$(visible_list)"
escape_menus
echo "ok: the add button's submenus follow the pointer"

echo "settings menus: 1 passed, 0 failed"
