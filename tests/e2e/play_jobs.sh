#!/bin/sh
# scripts/play.sh builds with JB_JOBS jobs: run on a copy of the scripts with stand-ins for the
# dependency installer, cmake and the game, and read what cmake was asked for.
set -eu
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/bin" "$work/build/release/app"
cp "$src/scripts/play.sh" "$src/scripts/build.sh" "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' > "$work/scripts/install-deps.sh"
printf '#!/bin/sh\necho "$*" >> "%s/cmake.log"\n' "$work" > "$work/bin/cmake"
printf '#!/bin/sh\n[ "${1:-}" = --has-window-support ] && exit 1\nexit 0\n' \
  > "$work/build/release/app/jawbreak"
chmod +x "$work/scripts/"*.sh "$work/bin/cmake" "$work/build/release/app/jawbreak"
JB_JOBS=3 PATH="$work/bin:$PATH" DISPLAY= WAYLAND_DISPLAY= "$work/scripts/play.sh" >/dev/null
if ! grep -q -- "--build --preset release -j 3 --target jawbreak" "$work/cmake.log"; then
  echo "play.sh did not build with JB_JOBS=3 jobs; cmake was called with:" >&2
  cat "$work/cmake.log" >&2
  exit 1
fi
echo "play.sh builds with JB_JOBS jobs"
