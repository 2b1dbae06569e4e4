#!/usr/bin/env bash
# Starts the real game in a window on a virtual X display with the forged Material folder, waits
# for the title picture, checks the screenshot shows it, sends Escape and checks the program wrote
# its key file and exited 0.
# usage: window_smoke.sh GAME MATERIAL_DIR
set -u
game=$(realpath "$1")
material=$(realpath "$2")
work=$(mktemp -d /tmp/runepo-window-XXXXXX)
cleanup() { [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAILED: $*"; cat "$work/stderr.txt" 2>/dev/null | tail -5; [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/runepo-window-fail.png"; exit 1; }

. "$(dirname "$0")/window_lib.sh"
start_display 800x600

mkdir -p "$work/game"
[ -d "$material" ] || fail "no Material folder at $material"
ln -s "$material" "$work/game/Material"
start_game "$game"
# The logo holds 200 frames and fades out in 51, the title fades in over 51: about 5.2 s.
sleep 6
kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
DISPLAY=$display import -window root "$work/shot.png" || fail "no screenshot"
[ -n "${SHOT_OUT:-}" ] && cp "$work/shot.png" "$SHOT_OUT"
# The title's sky and clouds are bright: enough bright pixels mean the picture is there, not a
# blank frame (the frame-rate figure alone has a few hundred).
bright=$(convert "$work/shot.png" -colorspace Gray -threshold 60% -format "%[fx:mean*w*h]" info:)
echo "bright pixels: $bright"
awk -v b="$bright" 'BEGIN { exit !(b > 1500) }' || fail "the screenshot shows no title picture"

end_with_escape || { kill "$pid"; fail "Escape did not end the game"; }
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(wc -l < "$work/game/SaveData/keyData.dat")" -eq 14 ] || fail "no key file of 14 lines"
[ "$(stat -c %s "$work/game/SaveData/HiScore.dat")" -eq 576 ] || fail "no ranking file"
echo "window smoke test passed"
