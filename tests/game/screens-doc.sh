#!/usr/bin/env bash
# docs/screens/ holds what the play-through shows: each screen of the plan
# taken again (screens-shots.sh) matches its picture there.
#   screens-doc.sh PLAYER BUNDLE GAME-RUN-CHECK INPUT DEVICE DOCS-SCREENS
set -uo pipefail
player=$1 bundle=$2 check=$3 input=$4 device=$5 docs=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-screens-doc-XXXXXX")
trap 'rm -rf "$work"' EXIT
bash "$here/screens-shots.sh" "$player" "$bundle" "$input" "$device" "$work" EN || exit 1
failed=0
for shot in "$work"/*.png; do
  name=$(basename "$shot")
  if [ ! -f "$docs/$name" ]; then
    echo "FAILED: docs/screens/$name is missing"
    failed=1
  elif ! seen=$("$check" same "$shot" "$docs/$name"); then
    echo "FAILED: docs/screens/$name is not what the play-through shows: $seen"
    failed=1
  fi
done
for picture in "$docs"/*.png; do
  [ -f "$work/$(basename "$picture")" ] || { echo "FAILED: docs/screens/$(basename "$picture") is no screen of the play-through"; failed=1; }
done
[ "$failed" = 0 ] || echo "(bash tools/screens.sh takes them again)"
[ "$failed" = 0 ] && echo "$(ls "$work"/*.png | wc -l) screens match docs/screens"
exit "$failed"
