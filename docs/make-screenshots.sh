#!/usr/bin/env bash
# Makes the README's screenshots (menu, level start, eating, completion) into docs/ with the
# desktop renderer in a hidden window, under a virtual X server when no display is set.
# Usage: docs/make-screenshots.sh [preset]   (release by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
"$root/scripts/build.sh" "$preset" --target jb_screenshots
bin="$root/build/$preset/app/desktop/jb_screenshots"
if [ -n "${DISPLAY:-}" ]; then
  "$bin" "$root/docs"
else
  xvfb-run -a -s "-screen 0 1280x720x24" "$bin" "$root/docs"
fi
