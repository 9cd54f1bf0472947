#!/usr/bin/env bash
# Takes docs/screens/ again: one screenshot of each screen of the plan along
# the full play-through, on the default phone in English (the pictures
# docs/screens.md shows and GameScreensDoc checks). Builds what it needs
# into build/ (or $ORREX_BUILD_DIR) first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORREX_BUILD_DIR:-$root/build}"
ORREX_BUILD_TARGETS="orrex-player game_content game_screens_album" bash "$root/tools/build.sh"
rm -f "$root"/docs/screens/*.png
bash "$root/tests/game/screens-shots.sh" "$build/Classes/orrex-player" "$build/Game" \
  "$root/tests/game/play-through-full.txt" "$build/tests/game/screens-device.json" "$root/docs/screens" EN
ls "$root/docs/screens"
