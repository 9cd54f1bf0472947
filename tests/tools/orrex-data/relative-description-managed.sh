#!/bin/sh
# Builds a description named relative to the working folder with --managed:
# the runtime's start must not change what the description's image is read
# from, and a missing image must stop the build naming the file.
# usage: relative-description-managed.sh DATA_TOOL MANAGED_DIR DESCRIPTION PNG
tool=$1 managed=$2 description=$3 png=$4
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cp "$description" "$folder/Textures.json" && cp "$png" "$folder/Sprite.png" && cd "$folder" || exit 1

for given in Textures.json ./Textures.json; do
  rm -rf out
  "$tool" build "$given" out --managed "$managed" > build.log 2>&1 || { cat build.log; echo "FAIL: building $given"; exit 1; }
  "$tool" dump out/textures --objects > dump.json || exit 1
  grep -q '"m_Width": 32,' dump.json && grep -q '"image data": \[$' dump.json ||
    { cat dump.json; echo "FAIL: $given built its texture without the image's pixels"; exit 1; }
done

rm Sprite.png
"$tool" build Textures.json out --managed "$managed" > build.log 2>&1
status=$?
expected="orrex-data: Textures.json: file \"textures\", object 1 (Texture2D): cannot read the image \"$(pwd -P)/Sprite.png\""
if [ "$status" -ne 1 ] || ! grep -qF "$expected" build.log; then
  cat build.log
  echo "FAIL: a missing image gave status $status without naming \"$(pwd -P)/Sprite.png\""
  exit 1
fi
echo "pass"
