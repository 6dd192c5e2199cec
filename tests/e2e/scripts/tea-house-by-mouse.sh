#!/bin/bash
# The tea-house scene by mouse in a real window: the game under a private X server, clicked with
# xdotool (three finds, a miss, home, exit). Prints the finds and the abort from the trace log.
#   tests/e2e/scripts/tea-house-by-mouse.sh [BUILD_DIR]
# --play-scene is a developer build's door: BUILD_DIR is one (the "debug" preset).
set -u
build=${1:-build/debug}
work=$(mktemp -d -t tessaly-mouse.XXXXXX)
"$build/bin/tessaly-devserver" --content "$build/content" --port 0 --player demo >"$work/server.log" 2>&1 &
server=$!
Xvfb :77 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xserver=$!
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  kill "$server" "$xserver" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 1 50); do
  address=$(head -n 1 "$work/server.log" 2>/dev/null || true)
  case "$address" in http://*) break ;; esac
  sleep 0.1
done
sleep 1
DISPLAY=:77 "$build/bin/tessaly-dev" --environment "$address/environment.plist" --home "$work/home" --play-scene 1001 \
  >"$work/out.txt" 2>&1 &
game=$!
sleep 12 # the ready garden, then the scene's loads on the real clock
window=$(DISPLAY=:77 xdotool search --name Tessaly | head -n 1)
click() { DISPLAY=:77 xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 1; }
click 200 560 # the teapot
click 60 405  # the vase
click 782 553 # the cup on the tray
click 600 625 # nothing: a miss
click 30 28   # home
click 407 531 # exit
sleep 3
grep -h "tap on\|scene abort acknowledged" "$work"/home/caches/*Logfile*
