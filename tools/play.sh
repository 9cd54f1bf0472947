#!/usr/bin/env bash
# Builds Orrex and plays the sample game headless (off-screen OpenGL ES) for
# 90 frames, about three seconds at its 30 frames per second, printing the
# console log; `play.sh game` plays the game bundle (build/Game) instead.
# Extra arguments go to the player (for example --frames 300,
# --frame-time 0.0166667, --screenshot 60:frame.png, --window).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORREX_BUILD_DIR:-$root/build}"
bundle="$build"
if [ "${1:-}" = game ]; then
  bundle="$build/Game"
  shift
fi
bash "$root/tools/build.sh"
exec "$build/Classes/orrex-player" --bundle "$bundle" --frames 90 "$@"
