#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the engine, game and app sources, using the
# compile commands of a configured build tree (default build/release; it is configured when
# missing). Extra arguments go to run-clang-tidy (for example -fix, or a narrower file regex).
# Usage: scripts/tidy.sh [build dir] [run-clang-tidy args]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
shift || true
cd "$root"
[ -f "$build/compile_commands.json" ] || cmake --preset release >/dev/null
jobs="${JB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
run-clang-tidy -p "$build" -j "$jobs" -quiet "$@" "$root/(engine|game|app)/"
