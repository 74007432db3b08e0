# Shared by the window tests of the object settings panel and the panels it
# opens. Source it with a name for the work folder (it sources
# window-test.sh with it); then set the program's settings
# (program_settings), write the project and start the program on it with
# start_settings_program.

source "$(dirname "${BASH_SOURCE[0]}")/window-test.sh" "$1"

# The log's lines; whether one holds TEXT; how many do. Each asks with one
# grep over the log's files.
log() { cat "$data"/Log/* 2>/dev/null || true; }
logged() { grep -qF -- "$1" "$data"/Log/* 2>/dev/null; }
count() {
  local n=0 c
  for c in $(grep -hcF -- "$1" "$data"/Log/* 2>/dev/null); do n=$((n + c)); done
  echo "$n"
}
key() { xdotool windowactivate --sync "$window" key --clearmodifiers "$1"; }
# The newest "<what> at X,Y WxH" place as "X Y W H".
place() {
  local all
  all=$(grep -ho -- "$1 at [0-9]*,[0-9]* [0-9]*x[0-9]*" "$data"/Log/* 2>/dev/null)
  [[ ${all##*$'\n'} =~ \ at\ ([0-9]+),([0-9]+)\ ([0-9]+)x([0-9]+)$ ]] &&
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
  true
}

# A key of the saved project: "saved SECTION KEY" ("saved 0.2 effect.name"),
# or "saved KEY" in the section $saved_section (by default the first
# object's first effect, 0.0). Everything after the first "=" is the value.
saved_section=0.0
saved() {
  local section=$saved_section
  if [ $# -ge 2 ]; then section=$1; shift; fi
  tr -d '\r' < "$project" | awk -v section="[$section]" -v key="$1" \
    '$0==section{s=1;next} /^\[/{s=0} s&&index($0, key "=")==1{print substr($0, length(key) + 2)}'
}

# Ctrl+S, then waits until the project is saved. The log line comes before
# the file is renamed into place: the file is waited for until it holds
# something else (every save of these tests follows a change).
save() {
  local before sum; before=$(count "save project file"); sum=$(md5sum < "$project")
  _saved_anew() { test "$(count "save project file")" -gt "$before"; }
  shows_after _saved_anew key ctrl+s || fail "the project was not saved $*: $(log | grep -vE "number row|file row|block \[|frame [0-9]* shown" | tail -8)"
  until_eval 'test "$(md5sum < "$project")" != "$sum"' || fail "the saved project did not change $*"
}

# Ctrl+S for a save that may find nothing changed (after a step whose effect
# the saved file is to show): waits until the log says the project was
# saved and the new file (a new inode: it is written beside and renamed into
# place) is there.
save_as_is() {
  local before inode; before=$(count "save project file"); inode=$(stat -c %i "$project")
  _saved_anew() { test "$(count "save project file")" -gt "$before"; }
  shows_after _saved_anew key ctrl+s || fail "the project was not saved $*: $(log | tail -8)"
  until_eval 'test "$(stat -c %i "$project" 2>/dev/null)" != "$inode"' || fail "the saved project was not replaced $*"
}

# Lays the object list out short and the settings panel tall under it, so
# the panel's lower rows show.
tall_settings_panel() {
  printf '[Window.object.list]\r\nbottom=0.15\r\n[Window.setting]\r\ntop=0.15\r\nbottom=1\r\n' >> "$data/velmo2.ini"
}

# Writes $project: the 640 x 360 scene (small_scene_head) with one object on
# layer 0 for frames 0..299, a 60-pixel orange square in the middle; its
# standard drawing (section 0.1) takes the rows read from the input.
square_project() {
  {
    small_scene_head
    printf '[0]\nlayer=0\nframe=0,299\n[0.0]\neffect.name=図形\n図形の種類=四角形\nサイズ=60\n色=ff4000\n'
    printf '[0.1]\neffect.name=標準描画\n'
    cat
  } > "$project"
}

# Writes $project: the 640 x 360 scene with one text object on layer 0 for
# frames 0..299, of SIZE and TEXT (as the project file writes it); its
# standard drawing (section 0.1) takes the rows read from the input.
text_project() {
  {
    small_scene_head
    printf '[0]\nlayer=0\nframe=0,299\n[0.0]\neffect.name=テキスト\nサイズ=%s\nテキスト=%s\n' "$1" "$2"
    printf '[0.1]\neffect.name=標準描画\n'
    cat
  } > "$project"
}

# Starts the window manager (unless the test did) and the program
# ($program) on $project, then waits for its main window ($window), the
# first frame in the preview and the object list's rows.
start_settings_program() {
  [ -n "$wm_pid" ] || start_window_manager || fail "the window manager did not start"
  local name; name=$(basename "$project" | sed 's/[.]/\\./g')
  main_window_name="^(Velmo Kirta2|$name.*)\$"
  start_program "$project"
  until_true logged "frame 0 shown at" || fail "the first frame was never shown: $(log | tail -5)"
  until_eval 'test -n "$(place "object list rows")"' || fail "the object list never showed its rows"
}

# Chooses the object of the object list's first row, clicked where the rows
# were last placed. With a place pattern, the log must then show that place
# (a row of the settings panel the choice shows).
# Usage: choose_object [SHOWN]
choose_object() {
  _click_first_row() {
    local ox oy ow oh
    read -r ox oy ow oh <<<"$(place "object list rows")"
    xdotool mousemove --sync $((ox + ow / 3)) $((oy + oh / 2)) click 1
  }
  if [ $# -eq 0 ]; then
    _click_first_row
    return 0
  fi
  _choice_place=$1
  _choice_shown() { [ -n "$(place "$_choice_place")" ]; }
  shows_after _choice_shown _click_first_row || fail "choosing the object showed no '$1': $(log | tail -5)"
}

# The preview's frame as a picture file.
frame_shot() {
  local fx fy fw fh
  read -r fx fy fw fh <<<"$(place "frame drawn")"
  screen_shot "$fw" "$fh" "$fx" "$fy" "$1"
}
# The two pictures differ by more than a trace (RMSE above 0.5 %, 5000
# millionths); pictures of different sizes differ.
differs() { ask rmse "$1" "$2" && [ "${query_answer[0]}" -gt 5000 ]; }

# Clicks the middle of a logged place, where it was last logged (the rows
# may be laid out again after they first show), once, and waits until the
# log shows another place (a panel the click opens).
# Usage: click_shows PLACE SHOWN   (both place patterns)
click_shows() {
  _click_place=$1 _shown_place=$2
  _place_shown() { [ -n "$(place "$_shown_place")" ]; }
  _click_middle() {
    local x y w h
    read -r x y w h <<<"$(place "$_click_place")"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
  }
  shows_after _place_shown _click_middle
}
