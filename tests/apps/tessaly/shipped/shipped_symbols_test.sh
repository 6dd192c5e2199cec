#!/usr/bin/env bash
# usage: shipped_symbols_test.sh NM SOURCE_TREE PLAYER_PROGRAM DEVELOPER_PROGRAM
# Every class the script player, its steps, the developer tools and the stand-ins define (read from
# their headers, so a new one is checked too) is looked for among the player's program's symbols;
# one found fails the test, naming it. The developer program must hold the script player, a step,
# the scene viewer and the social providers' stand-in, or the look would prove nothing.
set -euo pipefail
nm=$1 tree=$2 player=$3 developer=$4

# The classes (and structs) a header defines, not the ones it only declares.
defined_in() {
  grep -hoE '^(class|struct) [A-Z][A-Za-z0-9_]*( final)? *(:[^:]|\{|$)' "$@" 2>/dev/null \
    | awk '{print $2}' | sort -u
}
mapfile -t tools < <(
  {
    defined_in "$tree"/src/script/*.h "$tree"/src/script/steps/*.h "$tree"/src/devtools/*.h
    defined_in $(cd "$tree" && find "$tree/src" "$tree/platform" -path '*/fakes/*' -name '*.h')
  } | sort -u)
[ "${#tools[@]}" -gt 20 ] || { echo "only ${#tools[@]} classes found under $tree: the wrong tree?"; exit 1; }

symbols() { "$nm" -C "$1" | grep -oE 'tessaly::[A-Za-z0-9_]+' | sed 's/^tessaly:://' | sort -u; }
player_symbols=$(symbols "$player")
developer_symbols=$(symbols "$developer")
[ -n "$player_symbols" ] || { echo "$player lists no symbols of the game: stripped?"; exit 1; }

failures=0
for name in "${tools[@]}"; do
  if grep -qxF "$name" <<<"$player_symbols"; then
    echo "$player holds $name ($("$nm" -C "$player" | grep -cE "tessaly::$name\b") symbols)"
    failures=$((failures + 1))
  fi
done
for name in ScriptPlayer GameScriptSteps HogSceneSteps SceneViewerLauncher FakeKIVProvider; do
  if ! grep -qxF "$name" <<<"$developer_symbols"; then
    echo "$developer does not hold $name: the look at the player's program proves nothing"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "$player holds none of the ${#tools[@]} classes of the script player, its steps, the developer tools and the stand-ins"
