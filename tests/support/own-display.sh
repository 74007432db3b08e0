#!/usr/bin/env bash
# Runs a command on an X screen of its own, so that no other test's window
# covers its windows, moves its pointer, takes its focus or its clipboard:
# an Xvfb that picks a free display number itself (tests starting at once
# never race for one), stopped when the command ends. Exits as the command did.
# Usage: own-display.sh [SERVER OPTION...] -- COMMAND [ARG...]
# (no server options: one screen of 1920 x 1080 at 24 bits). The server runs
# without GLX, which nothing here draws with: loading its software renderer
# took a third of every start's processor time.
set -euo pipefail
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 1 ] || { echo "usage: own-display.sh [SERVER OPTION...] -- COMMAND [ARG...]" >&2; exit 2; }
shift
[ ${#options[@]} -gt 0 ] || options=(-screen 0 1920x1080x24)
folder=$(mktemp -d /tmp/velmo-display-XXXXXX)
server=""
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 143' TERM INT
mkfifo "$folder/number"
# The server writes its display number once it takes connections; should it
# end before that, the pipe closes and the read fails.
Xvfb -displayfd 3 -nolisten tcp -extension GLX "${options[@]}" 3>"$folder/number" 2>"$folder/server.log" &
server=$!
number=""
read -r number <"$folder/number" || true
[ -n "$number" ] || { echo "own-display.sh: Xvfb did not start: $(cat "$folder/server.log")" >&2; exit 1; }
code=0
DISPLAY=":$number" "$@" || code=$?
exit "$code"
