#!/usr/bin/env bash
# Runs a command while a window manager (openbox) manages the screen, as a
# desktop has one: for the tests that depend on stacking or focus. The window
# manager is stopped when the command ends. Exits as the command did.
# Usage: with-window-manager.sh COMMAND [ARG...]   (on a screen of its own)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/window-test.sh" velmo-wm
start_window_manager || fail "the window manager did not start"
code=0
"$@" || code=$?
exit "$code"
