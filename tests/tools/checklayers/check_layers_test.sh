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
# over shell over platform; lines of TABLE (the second argument) join its table.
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
  [ -z "${2:-}" ] || printf '%s\n' "$2" >>"$dir/cmake/layers.txt"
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

# Stand-ins (headers inside a fakes/ folder): only other stand-ins and the folders the table names
# may include them, whatever the floors say.
fakes=$(tree fakes "stand-ins: app")
mkdir -p "$fakes/src/garden/fakes" "$fakes/platform/services/fakes"
touch "$fakes/src/garden/fakes/RecordingDrawer.h" "$fakes/platform/services/fakes/FakeClient.h"
printf '#include "garden/fakes/RecordingDrawer.h"\n#include "services/fakes/FakeClient.h"\n' >"$fakes/src/app/Steps.cpp"
printf '#include "garden/hud/IDrawer.h"\n#include "services/fakes/FakeClient.h"\n' \
  >"$fakes/src/garden/fakes/RecordingDrawer.cpp"
expect "stand-ins used by stand-ins and the folders named" 0 "" "$fakes"
printf '#include "garden/fakes/RecordingDrawer.h"\n' >"$fakes/src/garden/hud/Drawer.cpp"
expect "a stand-in of the file's own folder" 1 \
  "src/garden/hud/Drawer.cpp includes garden/fakes/RecordingDrawer.h: a product file may not include a stand-in" "$fakes"
rm "$fakes/src/garden/hud/Drawer.cpp"
printf '#include "services/fakes/FakeClient.h"\n' >>"$fakes/src/hog/scene/Scene.cpp"
expect "a stand-in of a lower floor" 1 "src/hog/scene/Scene.cpp includes services/fakes/FakeClient.h" "$fakes"

# An include allowed for now passes with a warning naming it; another include of that pair fails.
later=$(tree later "for now hog -> garden: Drawer.h")
printf '#include "garden/hud/Drawer.h"\n' >>"$later/src/hog/scene/Scene.cpp"
expect "an include allowed for now" 0 \
  "warning: src/hog/scene/Scene.cpp includes garden/hud/Drawer.h: allowed for now (hog -> garden)" "$later"
expect "the count of those allowed for now" 0 "every include runs down the floors (1 allowed for now)" "$later"
touch "$later/src/garden/hud/Shelf.h"
printf '#include "garden/hud/Shelf.h"\n' >"$later/src/hog/scene/Shelf.cpp"
expect "a new include of a pair allowed for now" 1 \
  "src/hog/scene/Shelf.cpp includes garden/hud/Shelf.h: hog may not include garden" "$later"
expect "a mark the table cannot read" 2 "cannot read 'for later" "$(tree misread "for later hog -> garden: Drawer.h")"

[ "$failures" -eq 0 ] && echo "check-layers: all cases pass"
exit $((failures > 0))
