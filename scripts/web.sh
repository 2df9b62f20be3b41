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
  # Fonts for the page, cut to the glyphs the game can show: of DejaVu Sans the Latin, Greek
  # and punctuation blocks plus every other character of the content (about 60 KB instead of
  # 760 KB), of the CJK font only the glyphs the string tables use (about 100 KB instead of
  # 5 MB). The Latin one comes before the first frame, the CJK one after it.
  local fonts="$root/build/web/fonts"
  mkdir -p "$fonts"
  python3 - "$root/content" "$root/build/web" <<'EOF'
import glob, os, sys
content, out = sys.argv[1], sys.argv[2]
latin = set(range(0x20, 0x7F)) | set(range(0xA0, 0x250)) | set(range(0x370, 0x400))
latin |= set(range(0x2000, 0x2070)) | set(range(0x2190, 0x2200)) | {0x20AC, 0x2122, 0x2212, 0xFFFD}
cjk = set()
for pattern in ("strings/*.json", "scenes/*.json", "templates/*.json", "promo/*.json"):
    for f in glob.glob(os.path.join(content, pattern)):
        for c in open(f, encoding="utf-8").read():
            if ord(c) >= 0x20:
                (cjk if ord(c) >= 0x2E80 else latin).add(ord(c))
for name, cps in (("latin-unicodes.txt", latin), ("cjk-unicodes.txt", cjk)):
    text = ",".join("U+%04X" % c for c in sorted(cps)) + "\n"
    path = os.path.join(out, name)
    if not os.path.exists(path) or open(path).read() != text:
        open(path, "w").write(text)
EOF
  if [ ! -f "$fonts/DejaVuSans.ttf" ] || [ "$root/build/web/latin-unicodes.txt" -nt "$fonts/DejaVuSans.ttf" ]; then
    pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
      --unicodes-file="$root/build/web/latin-unicodes.txt" --output-file="$fonts/DejaVuSans.ttf" \
      2>/dev/null
  fi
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
    exec python3 "$root/scripts/serve-web.py" "$root/build/web/site" "$addr" "$port"
    ;;
  *)
    echo "usage: scripts/web.sh [build|test|serve [ADDR] [PORT]]" >&2
    exit 2
    ;;
esac
