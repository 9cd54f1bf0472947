#!/usr/bin/env bash
# Builds Orrex and plays the sample game headless (off-screen OpenGL ES) for
# 90 frames, about three seconds at its 30 frames per second, printing the
# console log. Extra arguments go to the player (for example --frames 300,
# --frame-time 0.0166667, --screenshot 60:frame.png, --window). It builds
# only what playing needs (the `play` target: the player, the data tool, the
# managed assemblies and the sample bundle); tools/test.sh builds the rest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORREX_BUILD_DIR:-$root/build}"
ORREX_BUILD_TARGETS=play bash "$root/tools/build.sh"
exec "$build/Classes/orrex-player" --bundle "$build" --frames 90 "$@"
