#!/usr/bin/env bash
# Runs every test of the sanitizer build (scripts/setup.sh test builds it).
# A test that runs past 15 minutes has hung: it fails instead of holding CI.
# Usage: scripts/test.sh [--stress] [CTEST OPTION...]
# --stress (or VELMO_TEST_STRESS=1) keeps every core busy beside the suite
# (stress-ng, one worker a core), the way a shared CI machine may be: every
# test must give the same answer then.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stress="${VELMO_TEST_STRESS:-0}"
if [ "${1:-}" = "--stress" ]; then
  stress=1
  shift
fi
source "$root/scripts/test-env.sh"
cd "$root/build/test"
run=(ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@")
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
if [ "$stress" = 0 ]; then
  exec "${run[@]}"
fi
command -v stress-ng >/dev/null || { echo "test.sh: --stress needs stress-ng (scripts/setup.sh installs it)" >&2; exit 2; }
stress-ng --cpu "$(nproc)" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
echo "test.sh: $(nproc) CPU workers of stress-ng run beside the suite" >&2
"${run[@]}"
