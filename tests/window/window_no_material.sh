#!/usr/bin/env bash
# Starts the real game in a folder with neither Material/ nor Material.k32: it must say which
# folder it searched and how to start the game, on stderr and in a message box, and exit with a
# non-zero status instead of opening a black window. First with no display (the box cannot show,
# the message still reaches the terminal), then on a virtual display, where the box is shown and
# closed with Return.
# usage: window_no_material.sh GAME
set -u
game=$(realpath "$1")
work=$(mktemp -d /tmp/runepo-window-XXXXXX)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAILED: $*"; cat "$work/stderr.txt" 2>/dev/null | tail -8; exit 1; }

mkdir -p "$work/game"
expect_message() {
  grep -q "Looked in" "$work/stderr.txt" || fail "stderr does not say where it looked"
  grep -qF "$work/game" "$work/stderr.txt" || fail "stderr does not name the folder searched"
  grep -q "\./play" "$work/stderr.txt" || fail "stderr does not say how to start the game"
  [ ! -e "$work/game/SaveData" ] || fail "it went on to make its save folder"
}

(cd "$work/game" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 20 "$game") 2>"$work/stderr.txt"
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "exit status $status without a display"
expect_message

. "$(dirname "$0")/window_lib.sh"
start_display 800x600
(cd "$work/game" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$game") 2>"$work/stderr.txt" &
pid=$!
box=""
for _ in $(seq 100); do
  box=$(DISPLAY=$display xdotool search --onlyvisible --class "" 2>/dev/null | tail -n 1)
  [ -n "$box" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended without showing a box"
  sleep 0.1
done
[ -n "$box" ] || { kill "$pid"; fail "no message box"; }
[ -n "${SHOT_OUT:-}" ] && sleep 0.5 && DISPLAY=$display import -window root "$SHOT_OUT"
for _ in 1 2 3; do
  DISPLAY=$display xdotool windowfocus --sync "$box" >/dev/null 2>&1 || true
  DISPLAY=$display xdotool key Return
  for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Return did not close the box"; }
wait "$pid"; status=$?
[ "$status" -ne 0 ] || fail "exit status 0 with the box closed"
expect_message
echo "no-material test passed"
