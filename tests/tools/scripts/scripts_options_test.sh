#!/usr/bin/env bash
# Runs each script of scripts/ with --help, -h and arguments it must refuse. Commands that would
# install, configure, build or play are stubs that note their call: none may be called.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/stubs"
calls="$work/calls"
: >"$calls"
for tool in cmake ctest ninja apt-get sudo dpkg-query xvfb-run; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$calls" >"$work/stubs/$tool"
  chmod +x "$work/stubs/$tool"
done

# expect STATUS STREAM TEXT SCRIPT ARGS...: SCRIPT exits with STATUS, TEXT is on STREAM (out or
# err), the other stream is empty, and no stub was called.
expect() {
  local status=$1 stream=$2 text=$3 script=$4 got
  shift 4
  local name="scripts/$script $*"
  : >"$calls"
  PATH="$work/stubs:$PATH" "$root/scripts/$script" "$@" >"$work/out" 2>"$work/err" </dev/null
  got=$?
  local seen="stdout: $(cat "$work/out"); stderr: $(cat "$work/err")"
  local other=err
  [ "$stream" = out ] || other=out
  [ "$got" -eq "$status" ] || fail "$name: exit $got, wanted $status; $seen"
  grep -qF -- "$text" "$work/$stream" || fail "$name: wanted '$text' on std$stream; $seen"
  [ ! -s "$work/$other" ] || fail "$name: wanted nothing on std$other; $seen"
  [ ! -s "$calls" ] || fail "$name: ran $(tr '\n' ';' <"$calls")"
}

for script in play test garden-run setup check-layers configure check-headers fuzz-seeds doc-pictures; do
  expect 0 out "usage: scripts/$script" "$script" --help
  expect 0 out "usage: scripts/$script" "$script" -h
  expect 2 err "usage: scripts/$script" "$script" --no-such-option
done

# scripts/test names the presets it knows, and refuses one it does not.
expect 0 out "Presets: default debug asan fuzz gcc" test --help
expect 2 err "no preset named 'nosuch'" test nosuch
expect 2 err "Presets: default debug asan fuzz gcc" test nosuch
expect 2 err "one preset at most" test default asan

expect 2 err "unknown edition zh_xx" play --edition zh_xx
expect 2 err "--edition needs" play --edition
expect 2 err "unknown device tv" play --device tv
expect 2 err "unknown argument extra" play extra
expect 2 err "unknown argument" setup extra

# A folder garden-run did not make is refused, and what is in it survives untouched.
mine="$work/mine"
mkdir "$mine"
echo "keep me" >"$mine/notes.txt"
expect 2 err "was not made by garden-run" garden-run "$mine"
[ "$(cat "$mine/notes.txt" 2>/dev/null)" = "keep me" ] || fail "garden-run changed $mine/notes.txt"
[ "$(ls -A "$mine")" = notes.txt ] || fail "garden-run wrote into $mine: $(ls -A "$mine")"
echo "a file" >"$work/file"
expect 2 err "was not made by garden-run" garden-run "$work/file"
[ "$(cat "$work/file")" = "a file" ] || fail "garden-run changed a file given as OUT_DIR"
expect 2 err "one OUT_DIR at most" garden-run "$work/a" "$work/b"
[ ! -e "$work/a" ] || fail "garden-run made a folder for a refused command line"

# scripts/configure configures a tree afresh when its cache names another compiler than its preset
# (inherited or its own) or has lost the preset's build type; otherwise it keeps the cache. It runs
# in a copy of the tree's top with a cmake stub that notes its arguments.
top="$work/top"
mkdir -p "$top/scripts" "$top/stubs"
cp "$root/scripts/configure" "$top/scripts/"
cp "$root/CMakePresets.json" "$top/"
printf '#!/bin/sh\necho "cmake $*" >"%s"\n' "$top/args" >"$top/stubs/cmake"
chmod +x "$top/stubs/cmake"
while IFS='|' read -r name preset cache wanted; do
  rm -rf "$top/build" "$top/args"
  if [ -n "$cache" ]; then
    mkdir -p "$top/build/$preset"
    printf '%b' "$cache" >"$top/build/$preset/CMakeCache.txt"
  fi
  PATH="$top/stubs:$PATH" "$top/scripts/configure" "$preset" -DX=1 >/dev/null 2>&1 || fail "configure, $name: failed"
  [ "$(cat "$top/args" 2>/dev/null)" = "$wanted" ] || fail "configure, $name: ran '$(cat "$top/args" 2>/dev/null)', wanted '$wanted'"
done <<'CASES'
no tree yet|default||cmake --preset default -DX=1
a GCC tree|default|CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nCMAKE_CXX_COMPILER:FILEPATH=/usr/bin/c++\n|cmake --preset default --fresh -DX=1
a clang tree that lost its build type|default|CMAKE_BUILD_TYPE:STRING=\nCMAKE_CXX_COMPILER:STRING=/usr/bin/clang++\n|cmake --preset default --fresh -DX=1
a clang tree as the preset made it|default|CMAKE_BUILD_TYPE:STRING=RelWithDebInfo\nCMAKE_CXX_COMPILER:STRING=/usr/bin/clang++\n|cmake --preset default -DX=1
a clang tree of an inheriting preset|asan|CMAKE_BUILD_TYPE:STRING=Debug\nCMAKE_CXX_COMPILER:STRING=/usr/bin/clang++\n|cmake --preset asan -DX=1
a clang tree in the gcc preset|gcc|CMAKE_BUILD_TYPE:STRING=None\nCMAKE_CXX_COMPILER:STRING=/usr/bin/clang++\n|cmake --preset gcc --fresh -DX=1
a GCC tree as the gcc preset made it|gcc|CMAKE_BUILD_TYPE:STRING=None\nCMAKE_CXX_COMPILER:FILEPATH=/usr/bin/g++\n|cmake --preset gcc -DX=1
CASES

# scripts/play builds and starts the program a player runs, and the developer program when a game
# option after -- needs its tools. It runs in a copy of the tree's top whose setup and configure do
# nothing and whose cmake notes what it was asked to build (and fails, which ends the run there).
play_top="$work/play-top"
mkdir -p "$play_top/scripts" "$play_top/stubs"
cp "$root/scripts/play" "$play_top/scripts/"
for script in setup configure; do
  printf '#!/bin/sh\nexit 0\n' >"$play_top/scripts/$script"
  chmod +x "$play_top/scripts/$script"
done
printf '#!/bin/sh\necho "$*" >"%s"\nexit 1\n' "$play_top/args" >"$play_top/stubs/cmake"
chmod +x "$play_top/stubs/cmake"
while IFS='|' read -r name options wanted; do
  rm -f "$play_top/args"
  # shellcheck disable=SC2086 # the case's options are words
  PATH="$play_top/stubs:$PATH" "$play_top/scripts/play" $options >/dev/null 2>&1 </dev/null
  built=$(cat "$play_top/args" 2>/dev/null)
  [ "$built" = "--build --preset default --target tessaly-devserver tessaly_demo_content $wanted" ] \
    || fail "play, $name: built '$built', wanted the targets ending in $wanted"
done <<'CASES'
the game||tessaly
the game on a phone|--device iphone --fresh|tessaly
a script|-- --script run.script|tessaly-dev
the scene viewer|--edition zh_tw -- --headless --scene-viewer|tessaly-dev
a mission's scene|-- --play-scene 1001|tessaly-dev
the idle report at rest|-- --idle-report 5 --idle-at-rest|tessaly-dev
the idle report alone|-- --idle-report 5|tessaly
CASES

[ "$failures" -eq 0 ] && echo "scripts: all cases pass"
exit $((failures > 0))
