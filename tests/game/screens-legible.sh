#!/usr/bin/env bash
# The screens read as a player reads them: each screen of the plan
# (screens-shots.sh) in English, French and German, read by ScreenText
# (tesseract on the shot scaled 3x), finds its labels and hints of the
# sheets and no placeholder text.
#   screens-legible.sh PLAYER BUNDLE SCREEN-TEXT INPUT DEVICE SHEETS
set -uo pipefail
player=$1 bundle=$2 reader=$3 input=$4 device=$5 sheets=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-legible-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# SCREEN KEY...: every label each screen shows, as sheet keys ("menus:KEY"
# for the Menus sheet) or, for the system's own screens, "text:TEXT" in
# the language (the system's words and the game's mail): the title's and
# the choices' names, the info page's three tips in view (its links are
# icons), the lists' names, the options page's switch and slider names,
# the item rows' names, the item panel's and the set-up panel's texts and
# buttons, the photo picker's and the mail composer's bars and fields; a
# screen without keys is still read for placeholders.
title="title titleTap lookSpots lookStripes lookStar lookHeart"
# The options page's labels beside the title's.
options="title titleTap creatureName optionVoices optionRoam optionsSound optionMixed optionsSize optionsCritters optionsCritterSize optionsWait"
rows="itemBirdhouse itemCan itemPot"
declare -A picker=([en]="text:Saved_Photos text:Cancel" [fr]="text:Photos_enregistrées text:Annuler"
                   [de]="text:Gesicherte_Fotos text:Abbrechen")
declare -A mail=([en]="text:Cancel text:Send text:To: text:Subject:" [fr]="text:Annuler text:Envoyer text:À_: text:Objet_:"
                 [de]="text:Abbrechen text:Senden text:An: text:Betreff:")
expected=(
  "20-intro introLoading title"
  "330-outro title"
  "450-title-first-run $title"
  "490-card-page $title"
  "530-info-list-page $title tipTouch tipShake tipFling"
  "570-scrolling-list-page $title"
  "575-mail-composer @mail text:hello@example.org text:About_the_game text:Hello,"
  "610-extra-list-page $title flowerRose flowerViolet flowerDaisy"
  "650-options-page $options"
  "760-title $title"
  "920-language-panel $title panelLanguage"
  "1160-play $rows"
  "1510-play-critter $rows"
  "1800-photo-picker @picker"
  "1950-item-set-up-hints hintPlace"
  "2290-item-set-up-buttons panelItemDone"
  "2350-placed-item $rows itemPhoto"
  "2400-item-panel-full itemFull itemFullNote itemFullRoom panelOk"
  "2500-item-panel-placed itemPhoto itemUseNote panelItemRemove panelKeep"
  "2600-item-panel-entry itemBirdhouse itemUseNote panelItemRemove panelKeep"
  "2646-entry-removed itemCan itemPot itemPhoto"
  "2840-photo-refused photoRefused photoRefusedPick panelOk"
  "3620-garden-full itemCan itemPot itemPhoto"
  "3678-game-ending"
  "3830-title-again $title"
  "3930-second-game itemCan itemPot itemPhoto")

# Known failures: LANGUAGE:SCREEN:WHAT (LANGUAGE * for any one; WHAT a key
# or "placeholder"), texts a player reads but the reader does not. An entry
# that no longer fails is reported, so it is taken out with the change that
# fixes it.
known=()

for language in EN FR DE; do
  bash "$here/screens-shots.sh" "$player" "$bundle" "$input" "$device" "$work/$language" "$language" >"$work/$language.log" 2>&1 &
done
wait
for language in EN FR DE; do
  [ "$(ls "$work/$language" 2>/dev/null | wc -l)" = "${#expected[@]}" ] || { echo "FAILED: the $language shots"; cat "$work/$language.log"; exit 1; }
done

# Every screen of every language read, six at a time, each on one thread.
for language in en fr de; do
  for line in "${expected[@]}"; do
    echo "$language ${line}"
  done
done | while read -r language screen keys; do
  # The system screens' words in the language; "_" stands for a space.
  keys=${keys//@picker/${picker[$language]}}
  keys=${keys//@mail/${mail[$language]}}
  # No blank at the end: xargs would join the next line to it.
  echo "$language $screen${keys:+ $keys}"
done | OMP_THREAD_LIMIT=1 xargs -P 6 -L 1 bash -c 'l=$0 s=$1; shift; "'"$reader"'" "'"$sheets"'" "$l" "'"$work"'/${l^^}/$s.png" "${@//_/ }" >"'"$work"'/$l-$s.txt"; echo $? >>"'"$work"'/$l-$s.txt"'

seen=()
for language in en fr de; do
  for line in "${expected[@]}"; do
    screen=${line%% *}
    out="$work/$language-$screen.txt"
    [ "$(tail -1 "$out")" != 2 ] || grep -q '^unknown ' "$out" || { echo "FAILED: $language $screen could not be read: $(cat "$out")"; failed=1; continue; }
    faults=$( (grep -E '^(missing|unknown) ' "$out" | cut -d' ' -f2; grep -q '^placeholder ' "$out" && echo placeholder) | sort -u)
    for what in $faults; do
      if printf '%s\n' "${known[@]}" | grep -qx -e "$language:$screen:$what" -e "\*:$screen:$what"; then
        seen+=("$language:$screen:$what")
      else
        echo "FAILED: $language $screen: $(grep -E "^(missing|unknown) $what |^placeholder" "$out" | head -3 | tr '\n' ' ')($(grep '^read: ' "$out"))"
        failed=1
      fi
    done
  done
done
for entry in "${known[@]}"; do
  pattern=${entry/#\*:/[a-z]*:}
  printf '%s\n' "${seen[@]}" | grep -qx -- "$pattern" ||
    { echo "FAILED: the known failure $entry no longer fails: take it out of the list"; failed=1; }
done
[ "$failed" = 0 ] && echo "${#expected[@]} screens read in 3 languages; ${#known[@]} known failures"
exit "$failed"
