#!/usr/bin/env bash
# Two kill tests of saved data, both run by each mode:
# - writes: kills a writer of the preference store with SIGKILL again and again; after each kill
#   the file must pass integrity_check and hold every value whose write had returned.
# - actions: kills the game at every disk write of each game action that saves several values
#   (creature purchase, achievement claim, coin-store item, video slot, level win), then checks
#   the saved values against each other (jb_action_crash_safety).
# Usage: scripts/crash-safety.sh [short|long]
#   short (CI, under a minute): 50 kills; every write of each action from a fresh file and with
#         the WAL checkpoint landing at each of the action's commits.
#   long (hours): 1000 kills; every write of each action from every WAL fill of 0 to 1000 frames.
# JB_CRASH_KILLS overrides the kill count, JB_CRASH_SEED the seed (default 1), JB_CRASH_FILLS the
# long mode's fills ("FROM TO STEP", default "0 1000 1").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-short}" in
  short)
    kills="${JB_CRASH_KILLS:-50}"
    sweeps=(--checkpoints)
    ;;
  long)
    kills="${JB_CRASH_KILLS:-1000}"
    read -r -a fills <<<"${JB_CRASH_FILLS:-0 1000 1}"
    sweeps=(--fills "${fills[@]}")
    ;;
  *) echo "usage: scripts/crash-safety.sh [short|long]" >&2; exit 2 ;;
esac
bin="$root/build/release/tests/engine/storage/jb_crash_safety"
actions="$root/build/release/tests/app/headless/jb_action_crash_safety"
if [ ! -x "$bin" ] || [ ! -x "$actions" ]; then
  "$root/scripts/build.sh" release --target jb_crash_safety jb_action_crash_safety
fi
"$bin" --kills "$kills" --seed "${JB_CRASH_SEED:-1}"
"$actions" "${sweeps[@]}"
