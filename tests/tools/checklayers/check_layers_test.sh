#!/usr/bin/env bash
# scripts/check-layers passes on this tree and fails, naming the include, on small trees that break
# the floors of a table.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
check="$root/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect NAME STATUS TEXT TREE: check-layers on TREE exits with STATUS and prints TEXT.
expect() {
  local name=$1 status=$2 text=$3 tree=$4 out got
  out=$("$check" "$tree" 2>&1)
  got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit $got, wanted $status; printed: $out"
  [ -z "$text" ] || grep -qF -- "$text" <<<"$out" || fail "$name: wanted '$text' in: $out"
}

expect "this tree" 0 "every include runs down" "$root"

# A tree of a few folders: app over hog and garden (one floor, hog may read garden's interfaces)
# over shell over platform.
tree() {
  local dir="$work/$1"
  mkdir -p "$dir/cmake" "$dir/src/app" "$dir/src/hog/scene" "$dir/src/garden/hud" "$dir/src/shell" \
    "$dir/platform/foundation"
  cat >"$dir/cmake/layers.txt" <<'TABLE'
floor app: app
floor game: hog garden
floor shell: shell
floor platform: platform
pair hog -> garden: I*.h
TABLE
  touch "$dir/src/app/GameRoot.h" "$dir/src/garden/hud/IDrawer.h" "$dir/src/garden/hud/Drawer.h" \
    "$dir/src/shell/Panel.h" "$dir/platform/foundation/Value.h"
  printf '#include "shell/Panel.h"\n#include "foundation/Value.h"\n#include <vector>\n' >"$dir/src/hog/scene/Scene.cpp"
  echo "$dir"
}

expect "downward includes" 0 "" "$(tree down)"

up=$(tree up)
printf '#include "app/GameRoot.h"\n' >>"$up/src/hog/scene/Scene.cpp"
expect "an upward include" 1 "src/hog/scene/Scene.cpp includes app/GameRoot.h: hog may not include app" "$up"

side=$(tree side)
printf '#include "garden/hud/IDrawer.h"\n' >>"$side/src/hog/scene/Scene.cpp"
expect "an interface of the same floor" 0 "" "$side"
printf '#include "garden/hud/Drawer.h"\n' >>"$side/src/hog/scene/Scene.cpp"
expect "a class of the same floor" 1 "includes garden/hud/Drawer.h: hog may not include garden" "$side"
printf '#include "hog/scene/Scene.h"\n' >"$side/src/garden/hud/Drawer.cpp"
touch "$side/src/hog/scene/Scene.h"
expect "the pair runs one way" 1 "garden may not include hog" "$side"

plat=$(tree plat)
printf '#include "shell/Panel.h"\n' >"$plat/platform/foundation/Value.cpp"
expect "the platform under src" 1 "platform may not include shell" "$plat"

unknown=$(tree unknown)
mkdir -p "$unknown/src/store"
touch "$unknown/src/store/Shop.h"
printf '#include "store/Shop.h"\n' >>"$unknown/src/hog/scene/Scene.cpp"
expect "a folder the table lacks" 1 "the table has no floor for store" "$unknown"

[ "$failures" -eq 0 ] && echo "check-layers: all cases pass"
exit $((failures > 0))
