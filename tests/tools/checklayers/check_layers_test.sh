#!/usr/bin/env bash
# scripts/check-layers passes on this tree; fails, naming each file and include, on a copy of this
# tree with wrong includes planted in it; and fails on small trees that break the floors of a table,
# outgrow a line of it, or link libraries up the floors, both ways or to a stand-in.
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

# A tree of a few folders: app over hog and garden (one floor, hog reads garden's interfaces) over
# shell over platform; lines of TABLE (the second argument) join its table.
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
  printf '#include "shell/Panel.h"\n#include "foundation/Value.h"\n#include "garden/hud/IDrawer.h"\n#include <vector>\n' \
    >"$dir/src/hog/scene/Scene.cpp"
  echo "$dir"
}

expect "downward includes and an interface of the same floor" 0 "" "$(tree down)"

up=$(tree up)
printf '#include "app/GameRoot.h"\n' >>"$up/src/hog/scene/Scene.cpp"
expect "an upward include" 1 "src/hog/scene/Scene.cpp includes app/GameRoot.h: hog may not include app" "$up"

side=$(tree side)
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

# A relative include that names a sub-folder hides the folder it reaches from the floors.
relative=$(tree relative)
mkdir -p "$relative/src/garden/hud/fakes"
touch "$relative/src/garden/hud/fakes/RecordingDrawer.h"
printf '#include "fakes/RecordingDrawer.h"\n' >"$relative/src/garden/hud/Drawer.cpp"
expect "a header named from the including file's folder" 1 \
  "src/garden/hud/Drawer.cpp includes fakes/RecordingDrawer.h: a project header is named from src/ or platform/" "$relative"

# A line of the table that no include needs any more fails, naming the line; one that is needed
# passes (the pair of every tree above).
stale=0
while IFS='|' read -r name line text; do
  stale=$((stale + 1))
  expect "$name" 1 "cmake/layers.txt: $text: no include needs it any more" "$(tree "stale$stale" "$line")"
done <<'CASES'
a pair's header no one includes|pair hog -> garden: Drawer.h|pair hog -> garden: Drawer.h
an include allowed for now that is gone|for now hog -> app: GameRoot.h|for now hog -> app: GameRoot.h
a stand-in folder that includes none|stand-ins: hog|stand-ins: hog
a subsystem whose folders do not include each other|subsystem: hog garden|subsystem: hog
an only-line whose folder does not include it|only app -> shell|only app -> shell
CASES
expect "a folder on two floors" 2 "hog stands on one floor only" "$(tree twice "floor more: hog")"
expect "a folder the tree does not hold" 1 "cmake/layers.txt: floor of store: the tree has no such folder" \
  "$(tree gone "floor more: store")"
alike=$(tree alike)
mkdir -p "$alike/platform/shell"
touch "$alike/platform/shell/Panel.h"
expect "two headers one include names alike" 1 "src/shell/Panel.h and platform/shell/Panel.h are both included as shell/Panel.h" \
  "$alike"
mutual=$(tree mutual "subsystem: hog garden")
printf '#include "hog/scene/Scene.h"\n' >"$mutual/src/garden/hud/Drawer.cpp"
printf '#include "garden/hud/Drawer.h"\n' >>"$mutual/src/hog/scene/Scene.cpp"
touch "$mutual/src/hog/scene/Scene.h"
expect "a subsystem whose folders include each other" 0 "" "$mutual"

# Of the folders above a folder that the table keeps apart, only those it names may include it.
apart=$(tree apart "only app -> shell")
printf '#include "shell/Panel.h"\n' >"$apart/src/app/GameRoot.cpp"
expect "the folder an only-line names" 1 "src/hog/scene/Scene.cpp includes shell/Panel.h: only app may include shell" "$apart"
expect "an only-line the table cannot read" 2 "cannot read 'only app shell'" "$(tree misread "only app shell")"

# CMake links run one way and down the floors: two targets that link each other fail, and so do a
# longer circle and a link up the floors; a library is of the folder its sources are in.
linked=$(tree linked)
printf 'file(GLOB_RECURSE hog_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scene/*.cpp)
add_library(tessaly_hog ${hog_sources})
target_link_libraries(tessaly_hog PUBLIC tessaly_shell
  PRIVATE fmt::fmt)  # tessaly_app\n' >"$linked/src/hog/CMakeLists.txt"
printf 'add_library(tessaly_garden hud/Drawer.cpp)\ntarget_link_libraries(tessaly_garden PUBLIC tessaly_shell)\n' \
  >"$linked/src/garden/CMakeLists.txt"
printf 'add_library(tessaly_shell STATIC Panel.cpp)\ntarget_link_libraries(tessaly_shell PUBLIC tessaly_foundation ${CMAKE_DL_LIBS})\n' \
  >"$linked/src/shell/CMakeLists.txt"
printf 'add_library(tessaly_app GameRoot.cpp)\ntarget_link_libraries(tessaly_app PUBLIC tessaly_hog tessaly_garden)\n' \
  >"$linked/src/app/CMakeLists.txt"
printf 'add_library(tessaly_foundation Value.cpp)\n' >"$linked/platform/foundation/CMakeLists.txt"
expect "links that run one way" 0 "" "$linked"
printf 'target_link_libraries(tessaly_hog PRIVATE tessaly_garden)\n' >>"$linked/src/hog/CMakeLists.txt"
expect "a link of one floor the table pairs" 0 "" "$linked"
printf 'target_link_libraries(tessaly_garden PRIVATE tessaly_hog)\n' >>"$linked/src/garden/CMakeLists.txt"
expect "a pair's link the other way" 1 \
  "src/garden/CMakeLists.txt: tessaly_garden links tessaly_hog: garden may not link hog" "$linked"
printf 'target_link_libraries(tessaly_shell PRIVATE tessaly_hog)\n' >>"$linked/src/shell/CMakeLists.txt"
expect "a link up the floors" 1 "src/shell/CMakeLists.txt: tessaly_shell links tessaly_hog: shell may not link hog" "$linked"
expect "two targets that link each other" 1 \
  "src/hog/CMakeLists.txt: tessaly_hog links tessaly_shell, and tessaly_shell links it back (src/shell/CMakeLists.txt)" "$linked"
printf 'add_library(tessaly_garden hud/Drawer.cpp)\n' >"$linked/src/garden/CMakeLists.txt"
printf 'target_link_libraries(tessaly_shell PUBLIC tessaly_foundation)\ntarget_link_libraries(tessaly_foundation PUBLIC tessaly_app)\n' \
  >"$linked/src/shell/CMakeLists.txt"
expect "a circle of links" 1 "CMake links run in a circle through: " "$linked"

# A product library links no stand-in's library (built from fakes/, or an interface library named
# FOLDER_fakes); a stand-in does, and so does a library of a folder the table's stand-ins line names.
standin=$(tree standin "stand-ins: app")
mkdir -p "$standin/src/garden/fakes"
printf 'add_library(tessaly_garden hud/Drawer.cpp)\nadd_library(tessaly_garden_fakes STATIC fakes/RecordingDrawer.cpp)
target_link_libraries(tessaly_garden_fakes PUBLIC tessaly_garden)\nadd_library(tessaly_garden_headers_fakes INTERFACE)
' \
  >"$standin/src/garden/CMakeLists.txt"
printf '#include "garden/fakes/RecordingDrawer.h"\n' >"$standin/src/app/Steps.cpp"
touch "$standin/src/garden/fakes/RecordingDrawer.h"
printf 'add_library(tessaly_app GameRoot.cpp)\ntarget_link_libraries(tessaly_app PRIVATE tessaly_garden_fakes)\n' \
  >"$standin/src/app/CMakeLists.txt"
expect "stand-ins linked by stand-ins and the folders named" 0 "" "$standin"
printf 'add_library(tessaly_hog scene/Scene.cpp)\ntarget_link_libraries(tessaly_hog PRIVATE tessaly_garden_fakes)\n' \
  >"$standin/src/hog/CMakeLists.txt"
expect "a product library linking a stand-in built from fakes/" 1 \
  "src/hog/CMakeLists.txt: tessaly_hog links tessaly_garden_fakes: a product library may not link a stand-in (fakes/)" "$standin"
printf 'add_library(tessaly_hog scene/Scene.cpp)\ntarget_link_libraries(tessaly_hog PUBLIC tessaly_garden_headers_fakes)\n' \
  >"$standin/src/hog/CMakeLists.txt"
expect "a product library linking a stand-in's interface library" 1 \
  "tessaly_hog links tessaly_garden_headers_fakes: a product library may not link a stand-in" "$standin"

# The apps stand on top, each a folder of its own: an app includes anything below and another app's
# headers only where a pair names them; nothing below includes an app.
apps=$(tree apps)
printf 'floor apps: apps/game apps/server\npair apps/server -> apps/game: Program.h\n%s\n' \
  "$(cat "$apps/cmake/layers.txt")" >"$apps/cmake/layers.txt"
mkdir -p "$apps/apps/game" "$apps/apps/server"
touch "$apps/apps/game/Program.h" "$apps/apps/game/Window.h" "$apps/apps/server/Gateway.h"
printf '#include "Program.h"\n#include "app/GameRoot.h"\n#include "foundation/Value.h"\n' >"$apps/apps/game/main.cpp"
printf '#include "Gateway.h"\n#include "Program.h"\n#include "garden/hud/Drawer.h"\n' >"$apps/apps/server/main.cpp"
expect "apps over everything, and a pair of apps" 0 "" "$apps"
printf '#include "Window.h"\n' >>"$apps/apps/server/main.cpp"
expect "another app's own header" 1 "apps/server/main.cpp includes Window.h: apps/server may not include apps/game" "$apps"
printf '#include "Program.h"\n' >"$apps/apps/server/main.cpp"
printf '#include "Program.h"\n' >"$apps/src/app/GameRoot.cpp"
expect "the game including an app" 1 "src/app/GameRoot.cpp includes Program.h: app may not include apps/game" "$apps"
rm "$apps/src/app/GameRoot.cpp"
mkdir -p "$apps/apps/tool"
printf '#include "shell/Panel.h"\n' >"$apps/apps/tool/main.cpp"
expect "an app the table lacks" 1 "the table has no floor for apps/tool" "$apps"

# The real table on a copy of this tree with one file planted for each row, holding one wrong
# include: the check names each file and its include, and nothing else (one run for all rows; a
# row's line joins the table, and a row without an include plants nothing).
scratch="$work/scratch"
mkdir -p "$scratch/cmake"
cp -r "$root/src" "$root/platform" "$root/apps" "$scratch/"
cp "$root/cmake/layers.txt" "$scratch/cmake/layers.txt"
planted=0
wanted=()
while IFS='|' read -r name file include text line; do
  [ -z "$line" ] || printf '%s\n' "$line" >>"$scratch/cmake/layers.txt"
  [ -n "$include" ] || continue
  planted=$((planted + 1))
  file=${file%.cpp}$planted.cpp
  [ ! -e "$scratch/$file" ] || { fail "$name: $file is already in the tree"; continue; }
  printf '#include %s\n' "$include" >"$scratch/$file"
  wanted+=("$name|$file includes $text")
done <<'CASES'
the platform's foundation reaching up to ui|platform/foundation/Planted.cpp|"ui/View.h"|ui/View.h: platform/foundation may not include platform/ui|
two folders of one platform floor|platform/gl/Planted.cpp|"ui/View.h"|ui/View.h: platform/gl may not include platform/ui|
the window reaching up to the services|platform/window/Planted.cpp|"services/AdMediationClient.h"|services/AdMediationClient.h: platform/window may not include platform/services|
audio reaching up to the engine|src/audio/Planted.cpp|"isoEngine/ArtPipeline.h"|isoEngine/ArtPipeline.h: audio may not include isoEngine|
the assets reaching up to the engine|src/AssetManager/Planted.cpp|"isoEngine/ArtPipeline.h"|isoEngine/ArtPipeline.h: AssetManager may not include isoEngine|
the buildings reaching up to the assets|src/bldManager/Planted.cpp|"AssetManager/ResourceStreamManager.h"|AssetManager/ResourceStreamManager.h: bldManager may not include AssetManager|
the script player's core reaching up to app|src/script/Planted.cpp|"app/GameRoot.h"|app/GameRoot.h: script may not include app|
the script player's core including a stand-in|src/script/Planted.cpp|"social/network/fakes/FakeKIVProvider.h"|social/network/fakes/FakeKIVProvider.h: a product file may not include a stand-in|
the game including the script player|src/app/Planted.cpp|"script/ScriptPlayer.h"|script/ScriptPlayer.h: only script/steps may include script|
a stand-in from a folder the table does not name|src/devtools/Planted.cpp|"social/network/fakes/FakeKIVProvider.h"|social/network/fakes/FakeKIVProvider.h: a product file may not include a stand-in|
a pair run the other way|src/store/Planted.cpp|"garden/hud/BuildingDrawerController.h"|garden/hud/BuildingDrawerController.h: store may not include garden|
another include of a pair allowed for now|src/hog/Planted.cpp|"app/GameViewController.h"|app/GameViewController.h: hog may not include app|for now hog -> app: GameRoot.h
a project header in angle brackets|src/hog/Planted.cpp|<shell/BasePanel.h>|<shell/BasePanel.h>: a project header is included in quotes|
a project header named by ../|src/hog/scene/Planted.cpp|"../../shell/BasePanel.h"|"../../shell/BasePanel.h": a project header is named from its include root|
the local server including the player's program|apps/devserver/Planted.cpp|"GameProgram.h"|GameProgram.h: apps/devserver may not include apps/tessaly|
the game including the local server|src/app/Planted.cpp|"PlayerState.h"|PlayerState.h: app may not include apps/devserver|
the player's program including the script player|apps/tessaly/Planted.cpp|"script/ScriptPlayer.h"|script/ScriptPlayer.h: only script/steps may include script|
the player's program including a stand-in|apps/tessaly/Planted.cpp|"social/network/fakes/FakeKIVProvider.h"|social/network/fakes/FakeKIVProvider.h: a product file may not include a stand-in|
CASES
# Product libraries linking a stand-in's library: one built from fakes/, one of stand-in headers.
while IFS='|' read -r name list line text; do
  printf '%s\n' "$line" >>"$scratch/$list"
  planted=$((planted + 1))
  wanted+=("$name|$list: $text")
done <<'CASES'
the quests linking the server's recording stand-in|src/quests/CMakeLists.txt|target_link_libraries(tessaly_quests PRIVATE tessaly_server_fakes)|tessaly_quests links tessaly_server_fakes: a product library may not link a stand-in (fakes/)
the store linking the services' stand-in headers|src/store/CMakeLists.txt|target_link_libraries(tessaly_store PUBLIC tessaly_services_fakes)|tessaly_store links tessaly_services_fakes: a product library may not link a stand-in (fakes/)
CASES
# The include the for-now line allows, so that the line is needed and passes with its warning.
printf '#include "app/GameRoot.h"\n' >"$scratch/src/hog/scene/Allowed.cpp"
out=$("$check" "$scratch" 2>&1)
got=$?
[ "$got" -eq 1 ] || fail "planted includes: exit $got, wanted 1; printed: $out"
for row in "${wanted[@]}"; do
  grep -qF -- "${row#*|}" <<<"$out" || fail "planted: ${row%%|*}: wanted '${row#*|}' in: $out"
done
grep -qF "check-layers: $planted break(s)" <<<"$out" || fail "planted includes: wanted $planted breaks alone in: $out"
grep -qF "warning: src/hog/scene/Allowed.cpp includes app/GameRoot.h: allowed for now" <<<"$out" ||
  fail "planted includes: wanted the include allowed for now to pass with its warning in: $out"

[ "$failures" -eq 0 ] && echo "check-layers: all cases pass"
exit $((failures > 0))
