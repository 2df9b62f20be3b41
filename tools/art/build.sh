#!/usr/bin/env bash
# Rebuilds every model into content/models with headless Blender (Debian's blender, installed
# here when missing: only the art step needs it, so it is not in scripts/debian-packages.txt),
# then runs the art check on the result.
#   tools/art/build.sh [NAME ...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if ! command -v blender >/dev/null 2>&1; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends blender
fi
mkdir -p "$root/content/models"
scripts=$(python3 -c '
import json, sys
m = {k: v for k, v in json.load(open(sys.argv[1])).items() if not k.startswith("_")}
want = set(sys.argv[2:]) or set(m)
for s in sorted({v["script"] for k, v in m.items() if k in want}):
    print(s + " " + " ".join(sorted(k for k, v in m.items() if v["script"] == s and k in want)))
' "$here/models.json" "$@")
while read -r script names; do
  [ -n "$script" ] || continue
  # shellcheck disable=SC2086
  blender -b --factory-startup --python "$here/$script" -- "$root/content/models" $names \
    > "$root/build/art-$script.log" 2>&1 || { cat "$root/build/art-$script.log"; exit 1; }
  echo "art: $script built $names"
done <<< "$scripts"
python3 "$here/check.py"
