#!/usr/bin/env bash
# Builds the game bundle and the check bundles from content/game: game-art
# draws the sheets (from their SVG pictures; with --art-cache, only those
# that changed since the last build), game-sounds synthesises the clips, the expander writes
# one orrex-data description per bundle and orrex-data builds each into a
# staging folder. Only when every bundle is built do they replace the old
# ones (the game bundle, then the checks folder), so a failed build leaves
# them as they were. A failing step's own line goes to standard error and
# the script exits with status 1.
set -u

usage() {
  cat >&2 <<'EOF'
usage: build-game.sh --content DIR --work DIR --game DIR --checks DIR
                     --game-art EXE --game-sounds EXE --mono EXE --expander EXE --data-tool EXE
                     --managed DIR --classes ClassTable.def --sprite-shader FILE --font-shader FILE
                     --fonts DIR --default-resources DESCRIPTION
                     --game-assemblies A.dll,... [--check-assemblies B.dll,...] [--art-cache DIR]
EOF
  exit 2
}

declare -A option=([check-assemblies]="" [art-cache]="")
while [ $# -gt 0 ]; do
  case "$1" in
    --content|--work|--game|--checks|--game-art|--game-sounds|--mono|--expander|--data-tool|--managed|--classes|\
    --sprite-shader|--font-shader|--fonts|--default-resources|--game-assemblies|--check-assemblies|--art-cache)
      [ $# -ge 2 ] || usage
      option[${1#--}]="$2"
      shift 2 ;;
    *) usage ;;
  esac
done
for key in content work game checks game-art game-sounds mono expander data-tool managed classes sprite-shader \
           font-shader fonts default-resources game-assemblies; do
  [ -n "${option[$key]:-}" ] || usage
done

work="${option[work]}"
fail() { exit 1; }

rm -rf "$work" && mkdir -p "$work" || fail
# The descriptions name the font as Fonts/<file>, beside them.
ln -s "${option[fonts]}" "$work/Fonts" || fail

# The art cache lives outside the work folder, so unchanged sheets are not drawn again.
art_cache=()
[ -z "${option[art-cache]}" ] || art_cache=(--cache "${option[art-cache]}")
"${option[game-art]}" "${art_cache[@]}" "${option[content]}" "$work/art" || fail
"${option[game-sounds]}" "${option[content]}" "$work/sounds" || fail
"${option[mono]}" "${option[expander]}" --content "${option[content]}" --art "$work/art" --sounds "$work/sounds" \
  --classes "${option[classes]}" --managed "${option[managed]}" \
  --game-assemblies "${option[game-assemblies]}" --check-assemblies "${option[check-assemblies]}" \
  --sprite-shader "${option[sprite-shader]}" --font-shader "${option[font-shader]}" \
  --font Fonts/DejaVuSans.ttf --out "$work" || fail

# orrex-data: the engine's start-up lines go to the log; a failure shows the tool's own line.
build_data() {
  local log="$1"
  shift
  if ! "${option[data-tool]}" build "$@" > "$log" 2>&1; then
    grep '^orrex-data:' "$log" >&2 || cat "$log" >&2
    fail
  fi
}

# A bundle's Managed folder holds the assemblies its record lists ("<name>
# <size> <CRC-32>" a line, written by orrex-data), with their debug files,
# and links to the native images it lists ("<name>.so"), which the build
# made and the data build recorded (the player holds the modules of the
# engine's, the packs' and the class libraries').
copy_assemblies() {
  local data="$1" line name
  mkdir -p "$data/Managed" || fail
  while read -r line; do
    name="${line% * *}"
    case "$name" in
      *.dll.so) ln -sfn "${option[managed]}/$name" "$data/Managed/$name" || fail ;;
      *)
        cp "${option[managed]}/$name" "$data/Managed/" || fail
        if [ -e "${option[managed]}/$name.mdb" ]; then cp "${option[managed]}/$name.mdb" "$data/Managed/" || fail; fi
        ;;
    esac
  done < "$data/assemblies.crc"
}

staged="$work/bundles"
mkdir -p "$staged/checks" || fail
first=1
while read -r name; do
  [ -n "$name" ] || continue
  if [ $first -eq 1 ]; then bundle="$staged/game"; first=0; else bundle="$staged/checks/$name"; fi
  build_data "$work/$name.data.log" "$work/$name.json" "$bundle/Data" --managed "${option[managed]}"
  build_data "$work/$name.resources.log" "${option[default-resources]}" "$bundle/Data" --managed "${option[managed]}"
  cp "$work/$name.Info.json" "$bundle/Info.json" || fail
  copy_assemblies "$bundle/Data"
  # The game's launch images lie at the top of its bundle, where the host looks.
  if [ "$bundle" = "$staged/game" ] && [ -d "$work/art/launch" ]; then
    cp "$work/art/launch/"*.png "$bundle/" || fail
  fi
done < "$work/bundles.txt"

# Each folder replaced whole: the new one moves in beside the old, then the old goes.
replace() {
  local new="$1" target="$2"
  mkdir -p "$(dirname "$target")" || fail
  rm -rf "$target.old"
  if [ -e "$target" ]; then mv -T "$target" "$target.old" || fail; fi
  if ! mv -T "$new" "$target"; then
    [ -e "$target.old" ] && mv -T "$target.old" "$target"
    fail
  fi
  rm -rf "$target.old"
}
replace "$staged/game" "${option[game]}"
replace "$staged/checks" "${option[checks]}"
