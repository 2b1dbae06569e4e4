#!/usr/bin/env bash
# Started with its pictures in place but no display to open a window on, the game says so on
# stderr and ends with the status of a game that cannot start (1), rather than silently.
# usage: window_no_display.sh GAME MATERIAL_DIR
set -u
game=$(realpath "$1")
material=$(realpath "$2")
work=$(mktemp -d /tmp/runepo-nodisplay-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; tail -5 "$work/stderr.txt" 2>/dev/null; exit 1; }

mkdir -p "$work/game"
ln -s "$material" "$work/game/Material"
(cd "$work/game" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy LC_ALL=C timeout 20 "$game") \
  2>"$work/stderr.txt"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
grep -q "no window could be opened" "$work/stderr.txt" || fail "stderr does not say that no window opened"
echo "no display: said so and ended with 1"
