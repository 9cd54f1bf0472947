#!/usr/bin/env bash
# The player with no code compiled at run time: the game's full play-through
# and 300 frames of the sample in ahead-of-time-only mode, read through the
# runtime's own log of its images; the play-through's log and frames against
# the same run with --jit; a bundle with some images and not all, and a
# script whose method has no compiled code. PlayerProcessTests covers the
# bundle without images; compiled-only-bundles.sh the call lines, the GUI
# and the guide's bundle.
#
#   compiled-only.sh PLAYER GAME-BUNDLE SAMPLE-BUNDLE CHECK-BUNDLE DEVICE INPUT
set -uo pipefail
player=$1 game=$2 sample=$3 check=$4 device=$5 input=$6
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-compiled-only-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

source "$(dirname "$0")/compiled-only-log.sh"

# The log without the runtime's lines and what differs between two runs of
# the same frames: times, addresses, the order in which the runtime loads
# referenced assemblies, where the loading thread's unloads fall, and the
# line of the chosen mode. A level loaded in the background arrives in the
# frame the loading thread's pace gives, so the lines around its arrival
# may fall earlier or later: the lines are compared as a sorted list, with
# the game time the intro reports for its load masked.
comparable() {
  grep -v -i -E "^Mono: |^$|registered mono modules|platform assembly:|^Unloading |Completed reload|Saved frame|compiled at run time|IntroDirector: waiting for the title" "$1" |
    sed -E 's/^(IntroDirector: [A-Za-z]+ after )[0-9.]+ s$/\1T s/' | LC_ALL=C sort
}

shots=(--screenshot "650:$work/aot-650.png" --screenshot "2000:$work/aot-2000.png")
run aot --bundle "$game" --seed 7 --frame-time 0.0333333 --frames 3980 --device "$device" --input "$input" "${shots[@]}"
[ "$status" = 0 ] || fail "the play-through exited $status"
compiled_only aot
grep -q "Found statically linked AOT module 'OrrexEngine'" "$work/aot.log" ||
  fail "the engine's module was not found registered"
grep -q "AOT: image '.*OrrexGame.dll.so' found" "$work/aot.log" || fail "the game's image was not used"
grep -q -- "-> applicationWillTerminate()" "$work/aot.log" || fail "the play-through did not reach its end"

shots=(--screenshot "650:$work/jit-650.png" --screenshot "2000:$work/jit-2000.png")
run jit --bundle "$game" --seed 7 --frame-time 0.0333333 --frames 3980 --device "$device" --input "$input" "${shots[@]}" --jit
[ "$status" = 0 ] || fail "the play-through with --jit exited $status"
grep -q "^Scripts are compiled at run time (--jit); assemblies without a compiled image: none$" "$work/jit.log" ||
  fail "--jit did not say so"
diff <(comparable "$work/aot.log") <(comparable "$work/jit.log") >"$work/diff" || fail "logs differ: $(head -5 "$work/diff")"
for frame in 650 2000; do
  cmp -s "$work/aot-$frame.png" "$work/jit-$frame.png" || fail "frame $frame differs from the one with --jit"
done

run sample --bundle "$sample" --frames 300 --frame-time 0.02
[ "$status" = 0 ] || fail "the sample exited $status"
compiled_only sample

# The game with one of its two images gone, as a bundle whose record lists
# no images has it: refused, unless with --jit.
mkdir -p "$work/some/Data/Managed"
for entry in "$game"/Data/*; do
  case "$(basename "$entry")" in Managed|assemblies.crc) ;; *) ln -s "$entry" "$work/some/Data/" ;; esac
done
grep -v '\.dll\.so ' "$game/Data/assemblies.crc" > "$work/some/Data/assemblies.crc"
for entry in "$game"/Data/Managed/*; do
  [ "$(basename "$entry")" = OrrexGameExtras.dll.so ] || ln -s "$entry" "$work/some/Data/Managed/"
done
run some --bundle "$work/some" --frames 30 --frame-time 0.02
[ "$status" = 1 ] || fail "the bundle with some images exited $status"
grep -q "^The bundle's assemblies OrrexGameExtras.dll have no compiled image while its others have; make the images with 'orrex-data build DESCRIPTION.json Data --managed Data/Managed' or play with --jit$" "$work/some.log" ||
  fail "the refusal does not name OrrexGameExtras.dll and the command: $(tail -2 "$work/some.log")"
run some-jit --bundle "$work/some" --frames 30 --frame-time 0.02 --jit
[ "$status" = 0 ] || fail "the bundle with some images exited $status with --jit"

# A pack the game's image needs cut short: the runtime refuses the image, and
# the start-up ends with its line, never a crash.
mkdir -p "$work/cut/Data"
cp -r "$game/Data/." "$work/cut/Data/"
truncate -s 7 "$work/cut/Data/Managed/OrrexSaveData.dll"
run cut --bundle "$work/cut" --frames 30 --frame-time 0.02
[ "$status" = 1 ] || fail "the bundle with a cut pack exited $status"
grep -q "^   script assembly loading failed$" "$work/cut.log" || fail "the cut pack: $(tail -2 "$work/cut.log")"

# A generic instance made by reflection: the runtime's line, although the
# script caught the exception, and status 1 at the end of that frame.
run generic --bundle "$check" --frames 30 --frame-time 0.02
[ "$status" = 1 ] || fail "the method without code exited $status"
grep -q "^Attempting to JIT compile method '.*' while running with --aot-only\.$" "$work/generic.log" ||
  fail "no line for the method without code"
grep -q "GenericByReflection: caught" "$work/generic.log" || fail "the script did not catch it"

[ "$failed" = 0 ] && echo "compiled only: the play-through, the sample and the bundles as expected"
exit $failed
