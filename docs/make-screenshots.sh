#!/usr/bin/env bash
# Makes the README's screenshots (menu, level start, eating, completion, each further creature at
# play, the HUD at five window shapes) into docs/ with the desktop renderer in hidden windows,
# under a virtual X server (large enough for a 2560 x 1080 window) when no display is set.
# Usage: docs/make-screenshots.sh [preset]   (release by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
"$root/scripts/build.sh" "$preset" --target jb_screenshots
bin="$root/build/$preset/app/desktop/jb_screenshots"
if [ -n "${DISPLAY:-}" ]; then
  "$bin" "$root/docs"
else
  xvfb-run -a -s "-screen 0 2560x1440x24" "$bin" "$root/docs"
fi
