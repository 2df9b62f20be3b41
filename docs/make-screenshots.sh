#!/usr/bin/env bash
# Makes the README's screenshots (menu, level start, eating, completion, each further creature at
# play, the HUD at five window shapes, every menu panel in English and Japanese, the set pieces,
# the first-run guide, the target pointer, the camera pulled in beside a building, and each
# model, place and effect before and after)
# into docs/ with the desktop renderer in hidden windows, under a virtual X server (large enough
# for a 2560 x 1080 window) when no display is set.
# Usage: docs/make-screenshots.sh [preset]   (release by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
"$root/scripts/build.sh" "$preset" --target jb_screenshots --target jb_setpiece_screenshots --target jb_menu_screenshots --target jb_firstminute_screenshots --target jb_model_screenshots --target jb_place_screenshots --target jb_effect_screenshots
for tool in jb_screenshots jb_setpiece_screenshots jb_menu_screenshots jb_firstminute_screenshots jb_model_screenshots jb_place_screenshots jb_effect_screenshots; do
  bin="$root/build/$preset/app/desktop/$tool"
  if [ -n "${DISPLAY:-}" ]; then
    "$bin" "$root/docs"
  else
    xvfb-run -a -s "-screen 0 2560x1440x24" "$bin" "$root/docs"
  fi
done
