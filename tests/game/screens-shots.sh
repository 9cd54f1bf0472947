#!/usr/bin/env bash
# One screenshot of each screen of the plan (content/game/README.md), taken
# along the full play-through on the player: OUT/<step>-<screen>.png; the
# mail composer, which the play-through's phone has no account for, along
# random-touch-system-screens.txt on the same phone with a mail account.
#   screens-shots.sh PLAYER BUNDLE INPUT DEVICE OUT [LANGUAGE]
# LANGUAGE (EN, FR or DE; EN by default) is the device's language, and the
# play-through's language taps pick it again, so every screen is in it.
# docs/screens.md shows the English shots (tools/screens.sh makes them);
# GameScreensDoc and GameScreensLegible take them here.
set -uo pipefail
player=$1 bundle=$2 input=$3 device=$4 out=$5 language=${6:-EN}
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-shots-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home"

# The steps of the play-through, one a screen of the plan.
screens="20:intro 330:outro 450:title-first-run 490:card-page 530:info-list-page 570:scrolling-list-page
610:extra-list-page 650:options-page 760:title 920:language-panel 1160:play 1510:play-critter
1800:photo-picker 1950:item-set-up-hints 2290:item-set-up-buttons 2350:placed-item 2400:item-panel-full 2500:item-panel-placed
2600:item-panel-entry 2646:entry-removed 2840:photo-refused 3620:garden-full 3678:game-ending 3830:title-again
3930:second-game"

# The language panel's flags (content: LanguagePanel): English (80, 50),
# French (160, 50), German (240, 50); the play-through taps French, then
# English.
case "$language" in
  EN) tap=80 code=en ;;
  FR) tap=160 code=fr ;;
  DE) tap=240 code=de ;;
  *) echo "screens-shots.sh: no language $language" >&2; exit 2 ;;
esac
sed -e "s/^touch 1 began 160 50$/touch 1 began $tap 50/" -e "s/^touch 1 began 80 50$/touch 1 began $tap 50/" "$input" >"$work/input.txt"
sed -e "s/^{/{ \"languages\": [\"$code\"],/" "$device" >"$work/device.json"

shots=()
for screen in $screens; do shots+=(--screenshot "${screen%%:*}:$work/${screen%%:*}-${screen#*:}.png"); done
"$player" --bundle "$bundle" --seed 7 --frame-time 0.0333333 --frames 3980 --device "$work/device.json" \
  --input "$work/input.txt" "${shots[@]}" >"$work/run.log" 2>&1 </dev/null ||
  { echo "FAILED: the player exited $?"; tail -20 "$work/run.log"; exit 1; }
# The composer over the info page, from that input's frame 560 tap on the
# envelope to its Cancel at 590.
mail="575:mail-composer"
sed -e "s/^{/{ \"mail\": true,/" "$work/device.json" >"$work/mail-device.json"
"$player" --bundle "$bundle" --seed 7 --frame-time 0.0333333 --frames 600 --device "$work/mail-device.json" \
  --input "$(dirname "${BASH_SOURCE[0]}")/random-touch-system-screens.txt" \
  --screenshot "${mail%%:*}:$work/${mail%%:*}-${mail#*:}.png" >"$work/mail.log" 2>&1 </dev/null ||
  { echo "FAILED: the player exited $? over the mail input"; tail -20 "$work/mail.log"; exit 1; }
mkdir -p "$out"
for screen in $screens $mail; do
  name="${screen%%:*}-${screen#*:}.png"
  [ -f "$work/$name" ] || { echo "FAILED: no frame $name"; exit 1; }
  mv "$work/$name" "$out/$name"
done
