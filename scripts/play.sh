#!/usr/bin/env bash
# Installs what is missing, builds and starts the game: in a window when there is a display
# and the desktop app is built, otherwise a headless run with progress output.
# Extra arguments go to the game (for example --level 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release --target jawbreak
bin="$root/build/release/app/jawbreak"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --has-window-support >/dev/null 2>&1; then
  exec "$bin" "$@"
fi
echo "No display: running headless."
exec "$bin" --headless --bot --level 0 "$@"
