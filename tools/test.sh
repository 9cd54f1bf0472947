#!/usr/bin/env bash
# Builds Orrex and runs every test. Extra arguments go to ctest (for example -L Allocator).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORREX_BUILD_DIR:-$root/build}"
bash "$root/tools/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
