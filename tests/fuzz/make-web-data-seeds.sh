#!/bin/sh
# Seeds of the web data fuzzer, written by `orrex-data pack`: small bundles,
# compressed and stored, with one and with several levels, in each format.
#   make-web-data-seeds.sh ORREX_DATA SEEDS CORPUS
set -eu
tool=$1
seeds=$2
corpus=$3
rm -rf "$seeds" "$corpus"
mkdir -p "$seeds/files" "$corpus"
printf 'CustomAssetBundle main file %s\n' 1 2 3 4 5 6 7 8 > "$seeds/files/CustomAssetBundle-seed"
printf 'second file\n' > "$seeds/files/second.assets"
printf 'resource bytes %s' a b c > "$seeds/files/second.assets.resS"
"$tool" pack "$seeds/files" "$seeds/compressed.orrex3d"
"$tool" pack "$seeds/files" "$seeds/stored.orrex3d" --uncompressed
"$tool" pack "$seeds/files" "$seeds/levels.orrex3d" --level-files 1,2,3 --levels-needed 2
"$tool" pack "$seeds/files" "$seeds/stored-levels.orrex3d" --uncompressed --level-files 0,3
"$tool" pack "$seeds/files" "$seeds/format1.orrex3d" --format-version 1
"$tool" pack "$seeds/files" "$seeds/format2.orrex3d" --uncompressed --format-version 2
rm -r "$seeds/files"
