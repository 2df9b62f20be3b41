#!/usr/bin/env bash
# Soak: the level bot over every level with every creature, repeated in one process built with
# the address sanitizer (leak check at exit), the resident size printed after each level.
# Usage: scripts/soak.sh [short|long]
#   short (CI): 2 rounds, 20 s of game time per level
#   long:       JB_SOAK_ROUNDS rounds (default 30), JB_SOAK_SECONDS per level (default 300)
# JB_BIN picks the binary (default build/asan/app/jawbreak, built when missing). The last line
# gives the growth of the resident size per hour, measured from the end of the first round.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-short}"
case "$mode" in
  short) rounds=2; seconds=20 ;;
  long) rounds="${JB_SOAK_ROUNDS:-30}"; seconds="${JB_SOAK_SECONDS:-300}" ;;
  *) echo "usage: scripts/soak.sh [short|long]" >&2; exit 2 ;;
esac
bin="${JB_BIN:-$root/build/asan/app/jawbreak}"
[ -x "$bin" ] || "$root/scripts/build.sh" asan --target jawbreak
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
script="$(mktemp)"
trap 'rm -f "$script"' EXIT
printf 'soak %s %s\n' "$rounds" "$seconds" >"$script"
"$bin" --headless --memory-store --script "$script"
