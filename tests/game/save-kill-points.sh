#!/usr/bin/env bash
# One progress save killed at each of its 15 points: the runner plays the
# game bundle with SaveKillPoints, whose store saves progress A, then
# progress B, and which kills itself (SIGKILL) at one point of B's save. A
# first run without a kill gives the reference files. After each kill
# progress.sav must be A or B byte for byte, and after the next start of
# the game on that documents folder no progress.sav.tmp.* may be left.
#
#   save-kill-points.sh RUNNER BUNDLE PLAYER ASSEMBLY...
set -uo pipefail
runner=$1 bundle=$2 player=$3
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-save-kill-points-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# run POINT: the runner in a folder of its own, its copies of A (and B)
# there too.
run() {
  local dir="$work/point$1"
  mkdir -p "$dir/tmp"
  ORREX_KILL_POINT=$1 ORREX_KILL_COPIES="$dir" TMPDIR="$dir/tmp" "$runner" --bundle "$bundle" --seed 7 "${@:2}" \
    >"$dir/runner.log" 2>&1 </dev/null
  echo $? >"$dir/status"
}

# The reference: A and B saved whole.
run 0 "$@"
if [ "$(cat "$work/point0/status")" != 0 ] || [ ! -s "$work/point0/progress.A" ] || [ ! -s "$work/point0/progress.B" ]; then
  tail -n 40 "$work/point0/runner.log"
  echo "FAILED: the run without a kill failed or left no A and B"
  exit 1
fi
cp "$work/point0/progress.A" "$work/A"
cp "$work/point0/progress.B" "$work/B"
cmp -s "$work/A" "$work/B" && { echo "FAILED: A and B are the same"; exit 1; }

old=0 new=0
for point in $(seq 15); do
  run "$point" "$@"
  dir="$work/point$point"
  status=$(cat "$dir/status")
  sandbox=$(ls -d "$dir"/tmp/orrex-bundle-* 2>/dev/null | head -n 1)
  if [ "$status" != 137 ] || [ -z "$sandbox" ]; then
    tail -n 20 "$dir/runner.log"
    fail "point $point: the runner exited $status, not killed"
    continue
  fi
  file="$sandbox/Documents/progress.sav"
  cmp -s "$dir/progress.A" "$work/A" || fail "point $point: A was saved otherwise than in the reference"
  if cmp -s "$file" "$work/A"; then
    what=old
    old=$((old + 1))
  elif cmp -s "$file" "$work/B"; then
    what=new
    new=$((new + 1))
  else
    fail "point $point: progress.sav is neither A nor B"
    continue
  fi
  left=$(ls "$sandbox/Documents" | grep -c '^progress\.sav\.tmp\.')

  # The next start, on the same documents and preferences.
  mkdir -p "$dir/home"
  mv "$sandbox" "$dir/home/orrex"
  XDG_DATA_HOME="$dir/home" "$player" --bundle "$bundle" --seed 7 --frame-time 0.05 --frames 5 \
    >"$dir/next.log" 2>&1 </dev/null
  status=$?
  [ "$status" = 0 ] || fail "point $point: the next start exited $status"
  grep -q "ProgressStore: reading the saved values" "$dir/next.log" || fail "point $point: the next start read nothing"
  grep -E "corrupt|cannot read|starting a new game" "$dir/next.log" && fail "point $point: the next start did not load it"
  remaining=$(ls "$dir/home/orrex/Documents" | grep '^progress\.sav\.tmp\.')
  [ -z "$remaining" ] || fail "point $point: left after the next start: $remaining"
  echo "point $point: $what file, $left temporary before the next start, none after"
done
[ "$failed" = 0 ] && echo "15 kills: $old left the old file, $new the new one, byte for byte"
exit "$failed"
