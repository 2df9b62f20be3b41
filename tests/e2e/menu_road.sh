#!/bin/sh
# Walks the menu road in two runs of the app on one data directory: menu_road_1.jbs, then
# menu_road_2.jbs (which checks that language and quality were kept across the restart).
# Usage: menu_road.sh [EMULATOR...] JAWBREAK_BINARY (the web build runs it under Node)
set -eu
here=$(dirname "$0")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$@" --headless --data-dir "$data" --script "$here/menu_road_1.jbs"
"$@" --headless --data-dir "$data" --script "$here/menu_road_2.jbs"
