#!/usr/bin/env bash
# Runs every test of the sanitizer build (scripts/setup.sh test builds it).
# A test that runs past 15 minutes has hung: it fails instead of holding CI.
# Usage: scripts/test.sh [--stress[=N]] [CTEST OPTION...]
# --stress (or VELMO_TEST_STRESS=1) keeps every core busy beside the suite
# (stress-ng, one worker a core), the way a shared CI machine may be: every
# test must give the same answer then. --stress=N (or VELMO_TEST_STRESS=N)
# runs N workers a core: --stress=2 is the heavily loaded machine the suite
# must still pass on within its time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stress="${VELMO_TEST_STRESS:-0}"
case "${1:-}" in
  --stress) stress=1; shift ;;
  --stress=*) stress="${1#--stress=}"; shift ;;
esac
[[ "$stress" =~ ^[0-9]+$ ]] || { echo "test.sh: --stress=N takes a whole number of workers a core" >&2; exit 2; }
source "$root/scripts/test-env.sh"
cd "$root/build/test"
run=(ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@")
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
if [ "$stress" = 0 ]; then
  exec "${run[@]}"
fi
command -v stress-ng >/dev/null || { echo "test.sh: --stress needs stress-ng (scripts/setup.sh installs it)" >&2; exit 2; }
workers=$((stress * $(nproc)))
stress-ng --cpu "$workers" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true' EXIT
echo "test.sh: $workers CPU workers of stress-ng run beside the suite ($stress a core)" >&2
"${run[@]}"
