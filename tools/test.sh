#!/usr/bin/env bash
# Builds Orrex and runs every test. Extra arguments go to ctest (for example -L Allocator).
# A compiler warning fails the build, as in CI; ORREX_WERROR=OFF builds without.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORREX_BUILD_DIR:-$root/build}"
bash "$root/tools/build.sh" "-DORREX_WERROR=${ORREX_WERROR:-ON}"
cd "$build"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
# The managed test runner's closing lines, which ctest shows only for failures.
grep -h -E '^[0-9]+ passed, [0-9]+ failed$' Testing/Temporary/LastTest.log || true
exit "$status"
