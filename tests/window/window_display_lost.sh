#!/usr/bin/env bash
# The desktop session ends: the game is asked to end and its display goes away at once, while
# it is still closing (here hosting an online game, whose goodbye takes a moment). The game must
# end within seconds: one was once left spinning in its exit, tearing down its window on the
# display that was gone.
# usage: window_display_lost.sh GAME MATERIAL_DIR
set -u
game=$(realpath "$1")
material=$(realpath "$2")
. "$(dirname "$0")/window_lib.sh"
begin_test displaylost
start_display 640x480
mkdir -p "$work/game"
ln -s "$material" "$work/game/Material"
start_game "$game" --host $((40000 + RANDOM % 20000))
sleep 1
DISPLAY=$display xdotool windowmove "$window" 100 0 >/dev/null 2>&1 || true
sleep 1
kill "$pid" "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=""
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid"
  fail "the game still ran 10 s after its display ended"
fi
pid=""
echo "the game ended with its display"
