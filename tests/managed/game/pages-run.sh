#!/usr/bin/env bash
# The menu pages end to end, both from a first start over the game bundle
# with the scripted tap on (160, 300) of pages-run.txt:
#   the runner with PagesRunTests: French chosen in the language panel is
#     saved and shown by the title texts, and the tap starts a game through
#     the showcase page's start button;
#   the player: the same tap takes the title (before it) to the play
#     backdrop (after it) in the saved frames.
#
#   pages-run.sh RUNNER PLAYER BUNDLE GAME-RUN-CHECK INPUT ASSEMBLY...
set -uo pipefail
runner=$1 player=$2 bundle=$3 check=$4 input=$5
shift 5
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-pages-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The runner's sandbox goes under this script's folder.
mkdir -p "$work/tmp"
TMPDIR="$work/tmp" "$runner" --bundle "$bundle" --seed 7 --input "$input" "$@" >"$work/runner.log" 2>&1 </dev/null
status=$?
grep -E "passed|FAILED" "$work/runner.log"
[ "$status" = 0 ] || fail "the runner exited $status"

# Signature colours (content/game/palette.json); the tap is in frame 700.
panel="123 44 191" backdrop="42 157 143"
XDG_DATA_HOME="$work/home" "$player" --bundle "$bundle" --seed 7 --frame-time 0.05 --frames 800 --input "$input" \
  --screenshot 690:"$work/title.png" --screenshot 780:"$work/play.png" >"$work/player.log" 2>&1 </dev/null
status=$?
[ "$status" = 0 ] || fail "the player exited $status"
"$check" colour "$work/title.png" $panel || fail "no title panel before the tap"
! "$check" colour "$work/title.png" $backdrop || fail "the play backdrop before the tap"
"$check" colour "$work/play.png" $backdrop || fail "no play backdrop after the tap"
ready=$(grep -n -m1 -F "TitleScreen: the game is ready" "$work/player.log" | cut -d: -f1)
started=$(grep -n -m1 -F "TitleScreen: the game starts" "$work/player.log" | cut -d: -f1)
[ -n "$ready" ] && [ -n "$started" ] && [ "$ready" -lt "$started" ] || fail "the player's game did not start once the title was ready"
! grep -q -F "the first run is acknowledged" "$work/player.log" || fail "the player's game came from the first-run button"
# The runner's own failure lines name the assertion's exception.
exceptions=$(grep -h "Exception" "$work/runner.log" "$work/player.log" | grep -v "^FAILED ")
[ -z "$exceptions" ] || fail "an exception was logged: $exceptions"

[ "$failed" = 0 ] && echo "the start button and the language choice checked"
if [ "$failed" != 0 ]; then
  echo "--- runner"; grep -v "^GL_" "$work/runner.log" | tail -40
  echo "--- player"; grep -v "^GL_" "$work/player.log" | tail -40
fi
exit "$failed"
