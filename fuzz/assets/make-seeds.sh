#!/usr/bin/env bash
# Makes the fuzzing seeds from the demo content generator: the catalogue and a few scene archives.
#   fuzz/assets/make-seeds.sh PATH/TO/tessaly-content OUT_DIR
set -euo pipefail
tool=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" --out "$work/content"
mkdir -p "$out"
cp "$work/content/cdn/game_static_catalogAssets.xml" "$out/catalog.xml"
cp "$work"/content/cdn/scenes/scene_tea_house.zip "$work"/content/cdn/scenes/scene_harbour.zip "$out/"
cp "$here"/seeds/* "$out/"
ls "$out" | wc -l
