#!/usr/bin/env bash
# The full play-through on the player (1/30 s frames, as the test runner
# plays it for GameScreens), a few pixels of each named step against the
# screen plan: the intro's cover, the title's logo and panel (covered by
# every page but the showcase), the logo under the language panel and
# clear of it once closed, the play backdrop; and the player's photo (the
# album's colour ramp) in the set-up panel's well and, once placed, in its
# list row, in the garden and in the item panel.
#   screens-pixels.sh PLAYER BUNDLE GAME-RUN-CHECK INPUT DEVICE [PLAYER-OPTION ...]
# Options after DEVICE go to the player (--gles1: the same pixels through
# the fixed-function device).
set -uo pipefail
player=$1 bundle=$2 check=$3 input=$4 device=$5
shift 5
options=("$@")
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-screens-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home"
failed=0

# STEP X Y R G B: the pixel at (X, Y) of the step's frame is that colour;
# a "!" before R: it is not.
checks=(
  "20 160 240 16 16 24"
  "450 120 50 242 95 92" "450 30 330 123 44 191"
  "490 30 330 ! 123 44 191" "530 30 330 ! 123 44 191" "650 30 330 ! 123 44 191"
  "760 30 330 123 44 191"
  "920 80 50 ! 242 95 92" "1070 80 50 242 95 92"
  "1160 20 300 42 157 143" "1650 20 300 42 157 143"
  "3830 120 50 242 95 92" "3830 30 330 123 44 191")
# STEP X Y W H: the album's picture shows in that rectangle of the frame:
# in the set-up panel's well, in the placed item's row and in the garden,
# and enlarged in the item panel.
photos=("2290 120 110 80 80" "2350 170 160 40 40" "2350 110 240 100 110" "2500 120 160 80 80")
shots=()
for step in 20 450 490 530 650 760 920 1070 1160 1650 2290 2350 2500 3830; do shots+=(--screenshot "$step:$work/$step.png"); done
"$player" --bundle "$bundle" --seed 7 --frame-time 0.0333333 --frames 3980 --device "$device" --input "$input" "${options[@]}" "${shots[@]}" \
  >"$work/run.log" 2>&1 </dev/null || {
  status=$?
  echo "FAILED: the player exited $status"
  # An exit of 1 after a whole run is a capture that failed: its line may be far from the end.
  grep -E "^(Failed|Cannot)|[Ee]rror" "$work/run.log" | head -20
  tail -20 "$work/run.log"
  exit 1
}
for line in "${checks[@]}"; do
  set -- $line
  step=$1 x=$2 y=$3
  shift 3
  if [ "$1" = "!" ]; then
    shift
    if "$check" pixel "$work/$step.png" "$x" "$y" "$@" 6 >/dev/null; then
      echo "FAILED: step $step ($x, $y) is $*"
      failed=1
    fi
  elif ! seen=$("$check" pixel "$work/$step.png" "$x" "$y" "$@" 6); then
    echo "FAILED: step $step ($x, $y) is not $*: $seen"
    failed=1
  fi
done
for line in "${photos[@]}"; do
  set -- $line
  "$check" photo "$work/$1.png" "$2" "$3" "$4" "$5" || { echo "FAILED: step $1: no photo in ($2, $3) $4 x $5"; failed=1; }
done
[ "$failed" = 0 ] && echo "${#checks[@]} pixels and ${#photos[@]} photos checked"
exit "$failed"
