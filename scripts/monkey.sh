#!/usr/bin/env bash
# The monkey (random input with per-frame rule checks) through the headless runner.
# Usage: scripts/monkey.sh [short|long]
#   short (CI): every scene of the build list, JB_MONKEY_FRAMES frames each (default 3000)
#   long:       from the menu, JB_MONKEY_EVENTS events (default 1000000) for each seed of
#               JB_MONKEY_SEEDS (default "1 2 3"), the seeds in parallel
# Each run is made twice; the two summary lines (events, clicks, digest of every frame's state
# hash) must be equal. In short mode the runs are also made with the clang and sanitizer builds
# (clang, asan, clang-asan) when they are there (JB_MONKEY_ALSO: other binaries), which must
# give the same line: the simulation does not depend on the compiler or its options. JB_BIN
# picks the jawbreak binary (default build/release/app/jawbreak, built when missing). Exits 1
# on a broken rule or a run that does not repeat.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-short}"
bin="${JB_BIN:-$root/build/release/app/jawbreak}"
[ -x "$bin" ] || "$root/scripts/build.sh" release --target jawbreak
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run: scene, seed, count, unit; prints the summary line, or fails with the runner's output.
# RUN_BIN overrides the binary.
run() {
  local script="$work/$1-$2-$RANDOM.jbs"
  printf 'load %s\nmonkey %s %s %s\n' "$1" "$2" "$3" "$4" >"$script"
  local out
  if ! out="$("${RUN_BIN:-$bin}" --headless --memory-store --script "$script" 2>&1)"; then
    echo "$out" | grep -v '^\[warning\]' | tail -5 >&2
    return 1
  fi
  echo "$out" | grep '^monkey seed '
}

twice() {
  local a b
  a="$(run "$@")" || { echo "monkey: scene $1 seed $2 broke a rule" >&2; return 1; }
  b="$(run "$@")" || { echo "monkey: scene $1 seed $2 broke a rule on its repeat" >&2; return 1; }
  if [ "$a" != "$b" ]; then
    printf 'monkey: scene %s seed %s did not repeat:\n  %s\n  %s\n' "$1" "$2" "$a" "$b" >&2
    return 1
  fi
  local other c
  for other in $also; do
    c="$(RUN_BIN="$other" run "$@")" || { echo "monkey: scene $1 seed $2 broke a rule in $other" >&2; return 1; }
    if [ "$a" != "$c" ]; then
      printf 'monkey: scene %s seed %s differs in %s:\n  %s\n  %s\n' "$1" "$2" "$other" "$a" "$c" >&2
      return 1
    fi
  done
  echo "scene $1: $a (repeated${also:+, same in $(echo $also | wc -w) other builds})"
}

also=""

failed=0
case "$mode" in
  short)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    also="${JB_MONKEY_ALSO-$(ls "$root"/build/clang/app/jawbreak "$root"/build/asan/app/jawbreak \
      "$root"/build/clang-asan/app/jawbreak 2>/dev/null || true)}"
    scene=0
    while printf 'load %s\n' "$scene" >"$work/probe.jbs" &&
      "$bin" --headless --memory-store --script "$work/probe.jbs" >/dev/null 2>&1; do
      twice "$scene" 1 "${JB_MONKEY_FRAMES:-3000}" frames || failed=1
      scene=$((scene + 1))
    done
    [ "$scene" -gt 0 ] || { echo "monkey: no scene could be loaded" >&2; exit 1; }
    ;;
  long)
    pids=()
    for seed in ${JB_MONKEY_SEEDS:-1 2 3}; do
      twice 1 "$seed" "${JB_MONKEY_EVENTS:-1000000}" events &
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
    ;;
  *) echo "usage: scripts/monkey.sh [short|long]" >&2; exit 2 ;;
esac
exit "$failed"
