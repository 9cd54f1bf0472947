#!/usr/bin/env bash
# The game played end to end on the player: three starts on one documents
# folder of this script's own, each from its input file beside this script,
# checked by the signature colours of its frames, its log and the saved
# progress.
#   run 1, play-through.txt: the first start, its first-run title, a game
#     with a shake, ended through the corners, and the title again;
#   run 2, play-through-2.txt: the title of a game that has run before, a
#     game from "Tap to play" on the start button; the progress unchanged;
#   run 3, play-through-3.txt: the progress file overwritten with random
#     bytes: one line calls it corrupt, the first-run title comes back and
#     its button saves the progress whole.
#
# The creature is looked for in play frame 580, soon after each game starts:
# it runs off when the critter comes in, to a point drawn at random, so
# whether it is still in sight at the later play frames changes with every
# random draw the content makes before.
#
#   play-through.sh PLAYER BUNDLE GAME-RUN-CHECK
set -uo pipefail
player=$1 bundle=$2 check=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-play-through-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home"
progress="$XDG_DATA_HOME/orrex/Documents/progress.sav"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Signature colours (content/game/palette.json).
declare -A colour=(
  [intro]="232 197 71" [panel]="123 44 191" [first-run]="255 140 0"
  [backdrop]="42 157 143" [critter]="138 201 38" [creature]="106 76 147")

# play RUN INPUT FRAMES SHOT...: the player over the bundle; each SHOT frame
# saved as RUN-SHOT.png.
play() {
  local run=$1 input=$2 frames=$3
  shift 3
  local shots=()
  for shot in "$@"; do shots+=(--screenshot "$shot:$work/$run-$shot.png"); done
  "$player" --bundle "$bundle" --seed 7 --frame-time 0.05 --frames "$frames" --input "$here/$input" \
    "${shots[@]}" >"$work/$run.log" 2>&1 </dev/null
  local status=$?
  [ "$status" = 0 ] || fail "$run exited $status"
  grep -q -- "-> applicationWillTerminate()" "$work/$run.log" || fail "$run did not quit from its input"
}

# shows RUN FRAME WHAT... / lacks RUN FRAME WHAT...: an 8 x 8 block of each
# colour is in the frame, or none is.
shows() {
  local run=$1 frame=$2 what
  shift 2
  for what in "$@"; do
    "$check" colour "$work/$run-$frame.png" ${colour[$what]} || fail "$run frame $frame: no $what"
  done
}
lacks() {
  local run=$1 frame=$2 what
  shift 2
  for what in "$@"; do
    ! "$check" colour "$work/$run-$frame.png" ${colour[$what]} || fail "$run frame $frame: $what shown"
  done
}

# The console does not mark errors: what reads as one (an exception, a
# failure, something missing or not there, a skipped input line, a
# warning), and every log entry made elsewhere than a script's log call or
# the scripting host's start-up. Passed over: the GL extension list and the
# slot store's report of an empty item list. The bundle's path is read as a
# name, so that a checkout in a folder called "errors" or "warnings" passes.
errors() {
  local text
  text=$(<"$1")
  text=${text//"$bundle"/BUNDLE}
  grep -E "Exception|[Ee]rror|corrupt|cannot|can't|couldn't|[Ff]ail|missing|not found|^[A-Za-z]+: no |line skipped|[Ww]arning" <<<"$text" |
    grep -v -e "^GL_" -e "^PlacedItemStore: no items stored$"
  grep "(Filename: " <<<"$text" | grep -v -e "DebugBindings.cpp" -e "MonoManager.cpp"
}
no_errors() {
  local found
  found=$(errors "$work/$1.log")
  [ -z "$found" ] || fail "$1 logged errors: $found"
}
logged() {
  grep -qF -- "$2" "$work/$1.log" || fail "$1 did not log \"$2\""
}

# records NAME: progress.sav whole, with the 19 progress records, sorted.
progress_tags="firstRun counter1 counter2 soundOn itemCount languageCode nextItemId itemIds option1 option2
flagArray option3 counter3 option4 option5 counter4 counter5 option6 option7"
records() {
  if ! "$check" records "$progress" | sort >"$work/$1.records"; then
    fail "$1: progress.sav is not whole"
    return
  fi
  [ "$(wc -l <"$work/$1.records")" = 19 ] || fail "$1: $(wc -l <"$work/$1.records") records"
  for tag in $progress_tags; do
    grep -q "^$tag " "$work/$1.records" || fail "$1: no record $tag"
  done
  grep -qx "firstRun 09 00 7B" "$work/$1.records" || fail "$1: firstRun is not false"
}

play run1 play-through.txt 1200 20 500 580 820 1000
shows run1 20 intro
shows run1 500 panel first-run
shows run1 580 backdrop creature
shows run1 820 backdrop critter
shows run1 1000 panel
lacks run1 1000 first-run
no_errors run1
logged run1 "TitleScreen: the first run is acknowledged"
logged run1 "ShakeDetector: a jolt"
logged run1 "PlayManager: the game ends"
records run1

play run2 play-through-2.txt 1100 500 580 800
shows run2 500 panel
lacks run2 500 first-run
shows run2 580 backdrop creature
shows run2 800 backdrop
no_errors run2
logged run2 "TitleScreen: the game starts"
logged run2 "PlayManager: the game ends"
records run2
cmp -s "$work/run1.records" "$work/run2.records" || fail "run 2 changed the progress: $(diff "$work/run1.records" "$work/run2.records")"

"$check" garble "$progress" 7 400 || fail "progress.sav not overwritten"
play run3 play-through-3.txt 800 500
shows run3 500 panel first-run
corrupt=$(errors "$work/run3.log")
[ "$(printf '%s\n' "$corrupt" | grep -c .)" = 1 ] && printf '%s' "$corrupt" | grep -q '"progress.sav" is corrupt' ||
  fail "run 3 logged other than one corrupt-file line: $corrupt"
logged run3 "TitleScreen: the first run is acknowledged"
records run3

[ "$failed" = 0 ] && echo "three runs played and checked"
exit "$failed"
