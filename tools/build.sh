#!/usr/bin/env bash
# Configures and builds Orrex into build/ (or $ORREX_BUILD_DIR) with all cores.
# Extra arguments go to the configure step (for example -DORREX_WERROR=ON);
# ORREX_BUILD_TARGETS names the targets to build (default: everything).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORREX_BUILD_DIR:-$root/build}"
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
targets=()
for target in ${ORREX_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
