#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each one from its seed corpus.
# Usage: scripts/fuzz.sh [short|long] [target...]
#   short (CI): JB_FUZZ_SECONDS per target, default 10 (about a minute for all of them)
#   long:       JB_FUZZ_SECONDS per target, default 3600; JB_FUZZ_PARALLEL targets at a time
#               (default 3)
# The corpus grows in build/<preset>/corpus/<target> across runs; a crashing input is written to
# build/<preset>/artifacts/<target>/ and the script exits 1. One line per target gives its
# executions. Targets are found from the manifests jb_fuzz_target writes (fuzz/CMakeLists.txt).
# JB_FUZZ_PRESET picks the build (default fuzz; CI uses clang-asan, which also carries the tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-short}"
shift || true
case "$mode" in
  short) seconds="${JB_FUZZ_SECONDS:-10}"; parallel=1 ;;
  long) seconds="${JB_FUZZ_SECONDS:-3600}"; parallel="${JB_FUZZ_PARALLEL:-3}" ;;
  *) echo "usage: scripts/fuzz.sh [short|long] [target...]" >&2; exit 2 ;;
esac
preset="${JB_FUZZ_PRESET:-fuzz}"
build="$root/build/$preset"
cd "$root"
cmake --preset "$preset" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for m in "$build"/fuzz/*.seeds; do targets+=("$(basename "$m" .seeds)"); done
fi
cmake --build --preset "$preset" -j "${JB_JOBS:-3}" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local t="$1"
  local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t" log="$build/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  while IFS= read -r seed; do
    [ -n "$seed" ] && [ -f "$seed" ] && cp -n "$seed" "$corpus/" 2>/dev/null || true
  done <"$build/fuzz/$t.seeds"
  local rc=0
  "$build/fuzz/$t" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -max_len=1048576 -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 || rc=$?
  local runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ "$rc" -ne 0 ]; then
    echo "fuzz: $t FAILED after ${runs:-?} executions (exit $rc); see $log and $artifacts/"
    grep -m 5 -E 'ERROR|SUMMARY|Test unit written' "$log" || true
    return 1
  fi
  echo "fuzz: $t ${runs:-?} executions in ${seconds} s, 0 crashes ($(ls "$corpus" | wc -l) inputs in the corpus)"
}

failed=0
pids=()
for t in "${targets[@]}"; do
  if [ "$parallel" -le 1 ]; then
    run_one "$t" || failed=1
  else
    run_one "$t" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$parallel" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
