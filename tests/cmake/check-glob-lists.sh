#!/usr/bin/env bash
# The globs' check on a small tree of its own: a glob whose folder gained
# or lost a file fails naming both, in the build's form (STAMP) the lists
# are touched so the next build configures again, and lists that hold
# pass and stamp.
#   check-glob-lists.sh CMAKE CHECKER
set -uo pipefail
cmake=$1 checker=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-glob-lists-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
mkdir -p "$work/src/deep"
touch "$work/src/a.cpp" "$work/src/b.cpp" "$work/src/deep/c.cpp"

# LISTS-FILE MODE PATTERN RECORDED...: a lists file of one glob.
write_lists() {
  local file=$1 mode=$2 pattern=$3
  shift 3
  local IFS=';'
  printf 'orrex_check_glob(%s\n  [==[%s]==]\n  [==[%s]==])\n' "$mode" "$pattern" "$*" >"$file"
}
expect() {
  local what=$1 status=$2 output=$3 want_status=$4
  shift 4
  if [ "$status" != "$want_status" ]; then
    echo "FAILED: $what: status $status, not $want_status: $output"
    failed=1
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$output"; then
      echo "FAILED: $what: no \"$text\" in: $output"
      failed=1
    fi
  done
}

write_lists "$work/held.cmake" GLOB_RECURSE "$work/src/*.cpp" "$work/src/a.cpp" "$work/src/b.cpp" "$work/src/deep/c.cpp"
output=$("$cmake" -DLISTS="$work/held.cmake" -DSTAMP="$work/held.stamp" -P "$checker" 2>&1); status=$?
expect "lists that hold" "$status" "$output" 0
[ -f "$work/held.stamp" ] || { echo "FAILED: lists that hold: no stamp"; failed=1; }

write_lists "$work/stale.cmake" GLOB "$work/src/*.cpp" "$work/src/a.cpp" "$work/src/gone.cpp"
touch -d '2000-01-01' "$work/stale.cmake"
output=$("$cmake" -DLISTS="$work/stale.cmake" -DSTAMP="$work/stale.stamp" -P "$checker" 2>&1); status=$?
expect "a new and a removed file, in the build" "$status" "$output" 1 "re-run cmake" "new: $work/src/b.cpp" "removed: $work/src/gone.cpp"
grep -qF "deep/c.cpp" <<<"$output" && { echo "FAILED: a plain glob named a file below its folder: $output"; failed=1; }
[ -f "$work/stale.stamp" ] && { echo "FAILED: stale lists were stamped"; failed=1; }
[ "$work/stale.cmake" -nt "$work/held.cmake" ] || { echo "FAILED: stale lists were not touched"; failed=1; }

output=$("$cmake" -DLISTS="$work/stale.cmake" -P "$checker" 2>&1); status=$?
expect "a new and a removed file, as the test" "$status" "$output" 1 "new: $work/src/b.cpp" "removed: $work/src/gone.cpp"

output=$("$cmake" -DLISTS="$work/none.cmake" -P "$checker" 2>&1); status=$?
expect "no lists" "$status" "$output" 1 "no glob lists at"

[ "$failed" = 0 ] && echo "the glob check holds, fails and stamps as it should"
exit "$failed"
