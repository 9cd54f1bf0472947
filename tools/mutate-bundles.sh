#!/usr/bin/env bash
# Plays damaged copies of a bundle and sorts the runs by how they end: the
# player must name what is damaged and end (status 0, or 1 when it refused
# something), never crash, hang or reach memory it must not. Meant for a
# sanitized build (-DORREX_SANITIZE=ON), whose reports it counts.
#
#   tools/mutate-bundles.sh PLAYER BUNDLE KIND COUNT SEED WORK [JOBS]
#
# KIND is "sample" (--frames 5) or "game" (--frames 40 --frame-time 0.05).
# Variant i damages one file of the bundle, the files taken evenly from
# mainData, the levels, the shared assets, the resources, the assemblies,
# assemblies.crc, the native images (Managed/*.dll.so), the bundle identifier
# record and Info.json (beside Data), by one damage taken evenly from 1-32
# bit flips, a cut, 1-4096 zeroed bytes, a swap with another file of the
# bundle, a folder in the file's place and another file of the bundle copied
# over it; an image's swap is instead another build's image of its assembly
# (made once a run, from a copy of the assembly with another module version
# ID). The damage is drawn from SEED and i only, so a variant is made again
# by the same numbers. Each run has 30 s; a changed image must be refused
# with status 1 and named ("unrefused" otherwise). WORK gets
# KIND-verdicts.txt (a line per variant; a run that ends with status 0 and no
# line naming the damaged file is "unnamed"), KIND-summary.txt (the counts)
# and a folder per variant that did not end well (its log, the damage).
set -euo pipefail

if [ $# -lt 6 ]; then
  sed -n '2,23p' "$0" >&2
  exit 2
fi
player="$(realpath "$1")"
bundle="$(realpath "$2")"
kind="$3"
count="$4"
seed="$5"
work="$6"
jobs="${7:-4}"
case "$kind" in
  sample) frames=(--frames 5) ;;
  game) frames=(--frames 40 --frame-time 0.05) ;;
  *) echo "KIND is sample or game" >&2; exit 2 ;;
esac
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$work"
work="$(realpath "$work")"

# The variant's next random number (into R): 30 bits from the seed, the
# variant and a counter, whatever ran before.
draw() {
  local sum
  sum=$(printf '%s' "$seed:$variant:$draws" | cksum)
  draws=$((draws + 1))
  R=$(( ${sum%% *} & 0x3fffffff ))
}

# The files of a group, by name.
group_files() {
  local data="$1" group="$2"
  case "$group" in
    mainData) [ -e "$data/mainData" ] && echo mainData ;;
    levels) (cd "$data" && ls | grep -E '^level[0-9]+$' || true) ;;
    sharedassets) (cd "$data" && ls | grep -E '^sharedassets[0-9]+\.assets$' || true) ;;
    resources) (cd "$data" && ls | grep -E '^(resources\.assets|orrex default resources)$' || true) ;;
    assemblies) (cd "$data" && ls Managed | grep -E '\.dll$' | sed 's|^|Managed/|' || true) ;;
    record) [ -e "$data/assemblies.crc" ] && echo assemblies.crc ;;
    images) (cd "$data" && ls Managed | grep -E '\.dll\.so$' | sed 's|^|Managed/|' || true) ;;
    identifier) [ -e "$data/bundleIdentifier" ] && echo bundleIdentifier ;;
    info) [ -e "$data/../Info.json" ] && echo ../Info.json ;;
  esac
}

groups=(mainData levels sharedassets resources assemblies record images identifier info)
damages=(flips cut zeroes swap folder copy)
image_damages=(flips cut zeroes other-build folder copy)

# Another build's image of each image's assembly, in WORK/other-builds: the
# assembly copied with its module version ID changed (the GUID the image
# names it by, found in the image's assembly table), compiled as the data
# tool compiles one. Needs Mono's compiler on the path.
make_other_builds() {
  local managed="$bundle/Data/Managed" out="$work/other-builds" image name guid h bytes at
  rm -rf "$out"
  mkdir -p "$out/managed"
  cp -L "$managed"/*.dll "$out/managed/"
  for image in "$managed"/*.dll.so; do
    [ -e "$image" ] || continue
    name=$(basename "$image" .so)
    guid=$(LC_ALL=C grep -aoP "${name%.dll}\\x00\\K[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}" "$image" | awk 'NR == 1')
    [ -n "$guid" ] || { echo "no ID of $name in $image" >&2; exit 2; }
    # The GUID's bytes as the assembly holds them, its first three groups
    # little-endian, found in its bytes as hex at an even offset.
    h=${guid//-/}
    h=${h,,}
    bytes="${h:6:2}${h:4:2}${h:2:2}${h:0:2}${h:10:2}${h:8:2}${h:14:2}${h:12:2}${h:16:16}"
    at=$(od -An -v -tx1 "$out/managed/$name" | tr -d ' \n' | awk -v p="$bytes" '{
      s = $0; skipped = 0
      while ((i = index(s, p)) > 0) {
        if ((skipped + i - 1) % 2 == 0) { print (skipped + i - 1) / 2; exit }
        skipped += i; s = substr(s, i + 1)
      }
    }')
    [ -n "$at" ] || { echo "no ID in $name" >&2; exit 2; }
    mkdir -p "$out/build-$name"
    cp "$out/managed"/*.dll "$out/build-$name/"
    flip_bit "$out/build-$name/$name" "$at" 0
    MONO_PATH="$out/build-$name" "${MONO:-mono}" --debug --aot=full,outfile="$out/$name.so" "$out/build-$name/$name" \
      > "$out/build-$name.log" 2>&1 || { echo "cannot compile another build of $name" >&2; exit 2; }
  done
}

flip_bit() {
  local file="$1" at="$2" bit="$3"
  local byte
  byte=$(od -An -tu1 -j "$at" -N1 "$file" | tr -d ' ')
  printf "$(printf '\\%03o' $(( byte ^ (1 << bit) )))" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
}

# Makes variant $variant in $copy (a copy of the bundle whose files are
# links) and prints what it did.
make_variant() {
  draws=0
  local data="$copy/Data"
  local available=() group
  for group in "${groups[@]}"; do
    [ -n "$(group_files "$data" "$group")" ] && available+=("$group")
  done
  group="${available[$(( variant % ${#available[@]} ))]}"
  local files
  mapfile -t files < <(group_files "$data" "$group")
  draw
  local file="${files[$(( R % ${#files[@]} ))]}"
  local kinds=("${damages[@]}")
  [ "$group" = images ] && kinds=("${image_damages[@]}")
  local damage="${kinds[$(( (variant / ${#available[@]}) % ${#kinds[@]} ))]}"
  local path="$data/$file"
  # A file of its own, not the original's link.
  cp --remove-destination "$(readlink -f "$path")" "$path"
  local size
  size=$(stat -c %s "$path")
  case "$damage" in
    flips)
      draw
      local flips=$(( 1 + R % 32 )) i at
      for ((i = 0; i < flips; i++)); do
        draw
        at=$(( R % size ))
        draw
        flip_bit "$path" "$at" $(( R % 8 ))
      done
      echo "$file: $flips bit flips"
      ;;
    cut)
      draw
      local at=$(( R % size ))
      truncate -s "$at" "$path"
      echo "$file: cut to $at bytes"
      ;;
    zeroes)
      draw
      local length=$(( 1 + R % 4096 ))
      draw
      local at=$(( R % size ))
      dd if=/dev/zero of="$path" bs=1 seek="$at" count="$length" conv=notrunc status=none
      echo "$file: $length zeroed bytes from byte $at"
      ;;
    swap)
      local others
      mapfile -t others < <(cd "$data" && { ls -p | grep -v /; ls Managed | grep -E '\.dll$' | sed 's|^|Managed/|'; } | grep -vxF "$file")
      draw
      local other="${others[$(( R % ${#others[@]} ))]}"
      mv "$path" "$path.swap"
      mv "$data/$other" "$path"
      mv "$path.swap" "$data/$other"
      echo "$file: swapped with $other"
      ;;
    folder)
      rm "$path"
      mkdir "$path"
      echo "$file: a folder in its place"
      ;;
    other-build)
      cp "$work/other-builds/$(basename "$file")" "$path"
      echo "$file: another build's image"
      ;;
    copy)
      local others
      mapfile -t others < <(cd "$data" && { ls -p | grep -v /; ls Managed | grep -E '\.dll$' | sed 's|^|Managed/|'; } | grep -vxF "$file")
      draw
      local other="${others[$(( R % ${#others[@]} ))]}"
      cp --remove-destination "$(readlink -f "$data/$other")" "$path"
      echo "$file: $other copied over it"
      ;;
  esac
}

run_variant() {
  variant="$1"
  local dir="$work/$kind-$variant"
  rm -rf "$dir"
  mkdir -p "$dir/home"
  copy="$dir/bundle"
  mkdir -p "$copy"
  cp -as "$bundle/Data" "$copy/Data"
  [ -e "$bundle/Info.json" ] && ln -s "$bundle/Info.json" "$copy/Info.json"
  make_variant > "$dir/damage.txt"
  # An image the damage changed (zeroes may fall on zeroes) must be refused.
  local image
  image=$(awk -F: 'NR == 1 && $1 ~ /^Managed\/.*\.dll\.so$/ {print $1}' "$dir/damage.txt")
  if [ -n "$image" ] && cmp -s "$(readlink -f "$bundle/Data/$image")" "$copy/Data/$image" 2>/dev/null; then
    image=
    echo "(the image is unchanged)" >> "$dir/damage.txt"
  fi
  local status=0
  XDG_DATA_HOME="$dir/home" LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    timeout -k 5 30 "$player" --bundle "$copy" "${frames[@]}" > "$dir/log.txt" 2>&1 < /dev/null || status=$?
  local verdict
  if grep -qE 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' "$dir/log.txt"; then
    verdict=report
  elif [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    verdict=hang
  elif [ "$status" -gt 2 ]; then
    verdict=crash
  elif [ -n "$image" ] && { [ "$status" -ne 1 ] || ! grep -qF "Compiled image 'Data/$image' " "$dir/log.txt"; }; then
    verdict=unrefused
  else
    verdict="status$status"
    # Status 0 with no line that names the damaged file: fine for a byte no
    # reader checks (a colour, a position), a fault for what they check.
    if [ "$status" -eq 0 ] && ! grep -qF "$(basename "$(sed -n '1s/: .*//p' "$dir/damage.txt")")" "$dir/log.txt"; then
      verdict=unnamed
      cp "$dir/log.txt" "$work/unnamed/$kind-$variant-log.txt"
      cp "$dir/damage.txt" "$work/unnamed/$kind-$variant-damage.txt"
    fi
  fi
  echo "$variant $verdict $(tr '\n' ' ' < "$dir/damage.txt" | sed 's/ $//')" > "$work/verdicts/$kind-$variant"
  if [ "$verdict" = status0 ] || [ "$verdict" = status1 ] || [ "$verdict" = unnamed ]; then
    rm -rf "$dir"
  else
    rm -rf "$copy"
  fi
}

export -f draw group_files flip_bit make_variant run_variant
export player bundle kind seed work root
export frames_text="${frames[*]}"
groups_text="${groups[*]}" damages_text="${damages[*]}" image_damages_text="${image_damages[*]}"
export groups_text damages_text image_damages_text
if [ -n "$(group_files "$bundle/Data" images)" ]; then
  make_other_builds
fi
rm -rf "$work/verdicts" "$work/unnamed"
mkdir -p "$work/verdicts" "$work/unnamed"
seq 0 $((count - 1)) | xargs -P "$jobs" -I{} bash -c '
  read -r -a frames <<< "$frames_text"
  read -r -a groups <<< "$groups_text"
  read -r -a damages <<< "$damages_text"
  read -r -a image_damages <<< "$image_damages_text"
  run_variant {}'
# One line per variant; one that left no verdict did not end at all.
for ((variant = 0; variant < count; variant++)); do
  cat "$work/verdicts/$kind-$variant" 2>/dev/null || echo "$variant unfinished"
done > "$work/$kind-verdicts.txt"
rm -rf "$work/verdicts"
{
  echo "$kind: $count variants of $bundle, seed $seed"
  awk '{print $2}' "$work/$kind-verdicts.txt" | sort | uniq -c | sed 's/^ */  /'
} | tee "$work/$kind-summary.txt"
# A variant that crashed, hung, was reported or did not finish fails the run;
# the unnamed ones are for a person to look through (WORK/unnamed).
! grep -qvE '^[0-9]+ (status[01]|unnamed) ' "$work/$kind-verdicts.txt"
