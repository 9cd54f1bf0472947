#!/usr/bin/env bash
# Builds Orrex and plays the sample game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/build.sh"
echo "play: the player does not exist yet; the engine libraries and tests were built."
