#!/usr/bin/env bash
# The web version of the game (WebAssembly + WebGL 2).
#
#   scripts/web.sh [build]            build the site into build/web/site
#   scripts/web.sh test               build, run the test suite under Node, then the browser test
#                                     (headless Chromium, phone viewport; screenshots and figures
#                                     in build/web/browser-out)
#   scripts/web.sh serve [ADDR] [PORT]  serve the site (default 127.0.0.1 8080); ADDR 0.0.0.0
#                                     makes it reachable from other devices on your network
#
# Installs what it needs with apt-get (through sudo when not root) and builds the libraries
# from Debian sources once (scripts/web-deps.sh; JB_WEB_CACHE=DIR keeps them outside the tree).
# JB_JOBS caps build and test jobs (default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mode="${1:-build}"
jobs="${JB_JOBS:-3}"
export NODE_PATH=/usr/share/nodejs

build() {
  "$root/scripts/web-deps.sh"
  # Fonts for the page: DejaVu Sans whole, and of the CJK font only the glyphs the string
  # tables use (about 40 KB instead of 5 MB).
  local fonts="$root/build/web/fonts"
  mkdir -p "$fonts"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/"
  python3 - "$root/content/strings" >"$root/build/web/cjk-unicodes.txt" <<'EOF'
import glob, sys
cps = set()
for f in glob.glob(sys.argv[1] + "/*.json"):
    cps.update(ord(c) for c in open(f, encoding="utf-8").read() if ord(c) >= 0x2E80)
print(",".join("U+%04X" % c for c in sorted(cps)))
EOF
  if [ ! -f "$fonts/cjk-subset.ttf" ] || [ "$root/build/web/cjk-unicodes.txt" -nt "$fonts/cjk-subset.ttf" ]; then
    pyftsubset /usr/share/fonts/truetype/wqy/wqy-microhei.ttc --font-number=0 \
      --unicodes-file="$root/build/web/cjk-unicodes.txt" --output-file="$fonts/cjk-subset.ttf" \
      2>/dev/null
  fi
  cmake --preset web >/dev/null
  # The site alone unless the tests are to run.
  local targets=()
  [ "$mode" = test ] || targets=(--target jawbreak_site)
  cmake --build --preset web -j"$jobs" "${targets[@]}"
  echo "web: site in build/web/site (scripts/web.sh serve, then open http://127.0.0.1:8080/)"
}

case "$mode" in
  build)
    build
    ;;
  test)
    build
    echo "web: the test suite under Node"
    ctest --preset web -j"$jobs"
    echo "web: the browser test"
    node "$root/tests/web/browser-test.mjs" "$root/build/web/site" "$root/build/web/browser-out"
    ;;
  serve)
    addr="${2:-127.0.0.1}"
    port="${3:-8080}"
    [ -f "$root/build/web/site/index.html" ] || build
    echo "web: serving build/web/site on http://$addr:$port/ (Ctrl+C stops)"
    if [ "$addr" = "0.0.0.0" ]; then
      echo "web: reachable from your network as http://$(hostname -I | awk '{print $1}'):$port/"
    fi
    exec python3 -m http.server --bind "$addr" --directory "$root/build/web/site" "$port"
    ;;
  *)
    echo "usage: scripts/web.sh [build|test|serve [ADDR] [PORT]]" >&2
    exit 2
    ;;
esac
