#!/usr/bin/env bash
# The random-touch run of the game (RandomTouchTests, in the managed test
# runner over the game bundle from a first start): every screen a state of
# the screen plan, every way out tapped answering, no error in the log.
# Its input file, written to OUT, is a seed's random touches
# (RandomTouchInput), played at 0.05 s a frame; or the full play-through
# up to its play step with a fixed input after it; or a fixed input of its
# own; these two at the play-through's 1/30 s a frame.
#
#   random-touch.sh seed SEED FRAMES PHOTOS GENERATOR OUT RUNNER BUNDLE DEVICE PLAN ASSEMBLY...
#   random-touch.sh fixed PLAY-THROUGH TAIL FRAMES ANSWERED OUT RUNNER BUNDLE DEVICE PLAN ASSEMBLY...
#   random-touch.sh input INPUT FRAMES ANSWERED OUT RUNNER BUNDLE DEVICE PLAN ASSEMBLY...
#
# PHOTOS: how many of the device's album a pick names (from 1); PLAN: the
# screen plan (content/game/README.md); TAIL: the input that follows the
# play-through's lines up to its "# step 1160" comment; ANSWERED: the ways
# out the run must see answered ("STATE: WAY OUT" joined by ";"). A
# seed's run takes another seed and length from ORREX_RANDOM_TOUCH_SEED
# and ORREX_RANDOM_TOUCH_LENGTH when they are set (runs by hand through
# ctest).
set -euo pipefail
mode=$1
answered=
case "$mode" in
  seed)
    seed=${ORREX_RANDOM_TOUCH_SEED:-$2} frames=${ORREX_RANDOM_TOUCH_LENGTH:-$3} photos=$4 generator=$5 out=$6
    shift 6
    "$generator" "$seed" "$frames" "$photos" "$out"
    frame_time=0.05
    ;;
  fixed)
    play_through=$2 tail=$3 frames=$4 answered=$5 out=$6
    shift 6
    seed=7
    sed -n '1,/^# step 1160 /p' "$play_through" >"$out"
    cat "$tail" >>"$out"
    frame_time=0.0333333
    ;;
  input)
    input=$2 frames=$3 answered=$4 out=$5
    shift 5
    seed=7
    cp "$input" "$out"
    frame_time=0.0333333
    ;;
  *)
    echo "usage: random-touch.sh (seed SEED FRAMES PHOTOS GENERATOR | fixed PLAY-THROUGH TAIL FRAMES ANSWERED | input INPUT FRAMES ANSWERED) OUT RUNNER BUNDLE DEVICE PLAN ASSEMBLY..." >&2
    exit 2
    ;;
esac
runner=$1 bundle=$2 device=$3 plan=$4
shift 4
ORREX_SCREEN_PLAN="$plan" ORREX_RANDOM_TOUCH_INPUT="$out" ORREX_RANDOM_TOUCH_FRAMES="$frames" \
  ORREX_RANDOM_TOUCH_ANSWERED="$answered" \
  exec "$runner" --bundle "$bundle" --seed "$seed" --frame-time "$frame_time" --device "$device" --input "$out" "$@"
