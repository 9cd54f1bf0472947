#!/usr/bin/env bash
# Builds Orrex and plays the sample game headless (off-screen OpenGL ES) for
# 90 frames, about three seconds at its 30 frames per second, printing the
# console log; `play.sh game` plays the game bundle (build/Game) instead.
# Extra arguments go to the player (for example --frames 300,
# --frame-time 0.0166667, --screenshot 60:build/frame.png, --window). It builds
# only what playing needs (the `play` target: the player, the data tool, the
# managed assemblies and the sample bundle, and `game_content` for the game);
# tools/test.sh builds the rest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORREX_BUILD_DIR:-$root/build}"
bundle="$build"
targets=play
if [ "${1:-}" = game ]; then
  bundle="$build/Game"
  targets="play game_content"
  shift
fi
ORREX_BUILD_TARGETS="$targets" bash "$root/tools/build.sh"
exec "$build/Classes/orrex-player" --bundle "$bundle" --frames 90 "$@"
