#!/usr/bin/env bash
# Makes the fuzzing seeds with the art tool: art files of every version and kind, the PNG and GIF
# sheets inside them, and rendered frames.
#   fuzz/imaging/make-seeds.sh PATH/TO/tessaly-bldtool OUT_DIR [PATH/TO/bld_tests]
# With the art tests given, their hostile files (heavy blocks, repeated frame offsets) join the seeds.
set -euo pipefail
tool=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for json in "$here"/seeds/*.json; do
  name=$(basename "$json" .json)
  "$tool" make "$json" -o "$out/$name.bld" > /dev/null
  case $name in
    *gif*) "$tool" make "$json" -o "$out/$name.bld" --sheet-out "$out/$name-sheet.gif" > /dev/null ;;
    *png*) "$tool" make "$json" -o "$out/$name.bld" --sheet-out "$out/$name-sheet.png" > /dev/null ;;
  esac
  "$tool" render "$out/$name.bld" --time 70 -o "$out/$name-frame.png" > /dev/null
done
if [ $# -ge 3 ]; then
  TESSALY_HOSTILE_ART_DIR=$out "$3" --gtest_filter='Cases/HostileArt.*' > /dev/null
fi
# Crafted pictures kept in the seed folder as they are (a GIF frame far past its screen).
cp "$here"/seeds/*.gif "$out/"
# A raw zlib stream for the byte reader's own path.
printf 'x\234\313H\315\311\311\007\000\006,\002\025' > "$out/hello.zlib"
ls "$out" | wc -l
