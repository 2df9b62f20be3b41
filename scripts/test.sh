#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# Usage: scripts/test.sh [preset]   (release by default; debug, asan, clang and clang-asan also work)
# JB_JOBS caps the build and test jobs (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
jobs="${JB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$preset" -j "$jobs"
cd "$root"
ctest --preset "$preset" -j "$jobs"
