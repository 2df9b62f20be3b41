#!/usr/bin/env bash
# Kills a writer of the preference store with SIGKILL again and again; after each kill the file
# must pass integrity_check and hold every value whose write had returned.
# Usage: scripts/crash-safety.sh [short|long]   (short: 50 kills, CI; long: 1000 kills)
# JB_CRASH_KILLS overrides the count, JB_CRASH_SEED the seed (default 1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-short}" in
  short) kills="${JB_CRASH_KILLS:-50}" ;;
  long) kills="${JB_CRASH_KILLS:-1000}" ;;
  *) echo "usage: scripts/crash-safety.sh [short|long]" >&2; exit 2 ;;
esac
bin="$root/build/release/tests/engine/storage/jb_crash_safety"
[ -x "$bin" ] || "$root/scripts/build.sh" release --target jb_crash_safety
"$bin" --kills "$kills" --seed "${JB_CRASH_SEED:-1}"
