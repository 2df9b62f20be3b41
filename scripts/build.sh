#!/usr/bin/env bash
# Configures and builds with a CMake preset (default: release).
# Usage: scripts/build.sh [preset] [extra cmake --build args]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
shift || true
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" "$@"
