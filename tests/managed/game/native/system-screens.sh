#!/usr/bin/env bash
# The system's own screens over the NativeChecks level and over the game,
# answered by touches alone, read as a player reads them: each screen's
# frame and window captures through the legibility reader (ScreenText),
# in the device's language, and the log of what the taps did.
#   system-screens.sh PLAYER CHECKS-BUNDLE GAME-BUNDLE READER SHEETS
#                     CHECKS-DEVICE GAME-DEVICE LANGUAGE
set -uo pipefail
player=$1 checks=$2 game=$3 reader=$4 sheets=$5 checksDevice=$6 gameDevice=$7 language=$8
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-system-screens-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/home"
failed=0

case "$language" in
  en) cancel=Cancel send=Send done=Done photos="Saved Photos" ;;
  fr) cancel=Annuler send=Envoyer done=OK photos="Photos enregistrées" ;;
  *) echo "system-screens.sh: no language $language" >&2; exit 2 ;;
esac
# The device's language, which the system's own words follow; an album
# relative to a profile stays where it was.
for device in checks:"$checksDevice" game:"$gameDevice"; do
  from=${device#*:} folder=$(cd "$(dirname "${device#*:}")" && pwd)
  sed -E -e "s/^\{/{ \"languages\": [\"$language\"],/" -e "s#\"photos\": \"([^/\"][^\"]*)\"#\"photos\": \"$folder/\1\"#" \
    "$from" >"$work/${device%%:*}.json"
done

# SHOT TEXT...: the texts the shot (frame and window) must show.
read_shot() {
  local shot=$1; shift
  local args=()
  for text in "$@"; do args+=("text:$text"); done
  for kind in frame window; do
    if ! "$reader" "$sheets" "$language" "$work/$kind-$shot.png" "${args[@]}" >"$work/$kind-$shot.txt"; then
      echo "FAILED: $language $kind $shot: $(grep -E '^missing' "$work/$kind-$shot.txt" | tr '\n' ' ')($(grep '^read: ' "$work/$kind-$shot.txt"))"
      failed=1
    fi
  done
}
# SHOT KEY...: sheet keys the game's own frame shows.
read_game() {
  local shot=$1; shift
  if ! "$reader" "$sheets" "$language" "$work/frame-$shot.png" "$@" >"$work/game-$shot.txt"; then
    echo "FAILED: $language $shot: $(grep -E '^missing' "$work/game-$shot.txt" | tr '\n' ' ')($(grep '^read: ' "$work/game-$shot.txt"))"
    failed=1
  fi
}
shots() {
  for shot in "$@"; do
    echo --screenshot "${shot%%:*}:$work/frame-${shot#*:}.png" --window-screenshot "${shot%%:*}:$work/window-${shot#*:}.png"
  done
}
expect_log() {
  local log=$1; shift
  for line in "$@"; do
    grep -qF -- "$line" "$log" || { echo "FAILED: $language: no \"$line\" in the log"; failed=1; }
  done
  if grep -E "Scripted input line|Exception" "$log"; then echo "FAILED: $language: the log above"; failed=1; fi
}

# shellcheck disable=SC2046
"$player" --bundle "$checks" --device "$work/checks.json" --input "$here/system-screens-checks.txt" --frames 52 \
  $(shots 8:store 24:web 33:alert 43:picker) >"$work/checks.log" 2>&1 </dev/null ||
  { echo "FAILED: the player over NativeChecks exited $?"; tail -20 "$work/checks.log"; exit 1; }
read_shot store "App Store" "$done" 310000002
read_shot web "https://example.org/more-apps"
read_shot alert "Native dialogs" "Which one?" One Two Three Cancel
read_shot picker "$photos" "$cancel"
[ -f "$work/home/orrex/Documents/Photos/picked.png" ] || { echo "FAILED: $language: the picked photo was not copied"; failed=1; }
expect_log "$work/checks.log" "system screen down: store page" "web view: load https://example.org/more-apps" \
  "system screen down: alert" "system screen down: photo picker"
# The tap on the web view's frame did not reach the GUI button under it.
[ "$(grep -c 'web view: load https://example.org/more-apps' "$work/checks.log")" = 1 ] ||
  { echo "FAILED: $language: the tap on the web view reached the game"; failed=1; }

# shellcheck disable=SC2046
"$player" --bundle "$game" --seed 7 --frame-time 0.0333333 --frames 1130 --device "$work/game.json" \
  --input "$here/system-screens-game.txt" $(shots 575:mail 605:info 990:picker 1125:set-up) \
  >"$work/game.log" 2>&1 </dev/null ||
  { echo "FAILED: the player over the game exited $?"; tail -20 "$work/game.log"; exit 1; }
read_shot mail "$cancel" "$send" hello@example.org "About the game"
# The composer's Cancel lay over the carousel's Previous: still the info page.
read_game info tipTouch
read_shot picker "$photos" "$cancel"
read_game set-up hintPlace
expect_log "$work/game.log" "system screen down: mail composer" "system screen down: photo picker" \
  "BackdropController: photo loaded"

[ "$failed" = 0 ] && echo "the system screens read in $language, answered by touches alone"
exit "$failed"
