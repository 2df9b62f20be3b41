#!/usr/bin/env bash
# Makes the ad screenshots (ad-banner, ad-loading, ad-interstitial, ad-rewarded) into docs/ with
# the desktop renderer in a hidden window, under a virtual X server when no display is set.
# Usage: docs/make-ad-screenshots.sh [preset]   (release by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
"$root/scripts/build.sh" "$preset" --target jb_ad_screenshots
bin="$root/build/$preset/app/desktop/jb_ad_screenshots"
if [ -n "${DISPLAY:-}" ]; then
  "$bin" "$root/docs"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "$root/docs"
fi
