#!/usr/bin/env bash
# How the editor's steps grow with the project: bench/project-size.sh [FOLDER]
# (the projects are written under FOLDER, /var/tmp by default; /dev/shm for tmpfs).
# Builds the release program and bench_project_size, then runs it under a
# virtual display (the timeline and the object list are measured in the main
# window). It prints the table of the three sizes and whether the budgets hold.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build/release"
if [ ! -f "$dir/build.ninja" ]; then
  bash "$root/scripts/setup.sh" release
else
  cmake --build "$dir" --target velmo2 velmo_data bench_project_size
fi
source "$root/scripts/test-env.sh"
echo "machine: $(nproc) cores, $(uptime)"
xvfb-run -a -s "-screen 0 1920x1080x24" "$dir/bench/bench_project_size" "${1:-/var/tmp}"
echo "after: $(uptime)"
