#!/usr/bin/env bash
# Installs what is missing, builds and starts the game: in a window when there is a display
# and the desktop app is built, otherwise a headless run with progress output.
# Extra arguments go to the game (for example --level 3).
# JB_JOBS caps the build jobs (default: the number of cores).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JB_JOBS:-$(nproc 2>/dev/null || echo 2)}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release -j "$jobs" --target jawbreak
bin="$root/build/release/app/jawbreak"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --has-window-support >/dev/null 2>&1; then
  exec "$bin" "$@"
fi
echo "No display: running headless."
exec "$bin" --headless --bot --level 0 "$@"
