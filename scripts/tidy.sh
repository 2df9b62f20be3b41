#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the engine, game, app and bench sources, using
# the compile commands of a configured build tree (default build/release; it is configured when
# missing). Extra arguments go to run-clang-tidy (for example -fix).
# Exits 1 when clang-tidy reports any warning or error, or fails to run on a file.
# Usage: scripts/tidy.sh [build dir] [run-clang-tidy args]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
shift || true
cd "$root"
[ -f "$build/compile_commands.json" ] || cmake --preset release >/dev/null
jobs="${JB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
rc=0
run-clang-tidy -p "$build" -j "$jobs" -quiet "$@" "$root/(engine|game|app|bench)/" >"$out" 2>&1 ||
  rc=$?
# Per-file "N warnings generated." lines count what the header filter hid; they are noise.
grep -v 'warnings\? generated\.$' "$out" || true
findings="$(sed 's/\x1b\[[0-9;]*m//g' "$out" | { grep -E '(warning|error): ' || true; } |
  sort -u | wc -l)"
if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then
  echo "clang-tidy: $findings distinct findings (run-clang-tidy exit status $rc)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
