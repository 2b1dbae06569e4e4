#!/usr/bin/env bash
# The window multiple chosen on the options page: on a display that fits 2× the game opens at 2×
# and 3× is out of reach; 1× is chosen, leaving the options saves it, and the next start opens at
# 1×. Shots are left in $SHOT_DIR when it is set.
# usage: window_scale_choice.sh GAME MATERIAL_DIR
set -u
game=$(realpath "$1")
material=$(realpath "$2")
. "$(dirname "$0")/window_lib.sh"
begin_test scale
start_display 1312x1024
mkdir -p "$work/game"
ln -s "$material" "$work/game/Material"
key() { DISPLAY=$display xdotool windowfocus --sync "$window" >/dev/null 2>&1; DISPLAY=$display xdotool key "$1"; sleep "${2:-0.4}"; }
shot() { [ -n "${SHOT_DIR:-}" ] && DISPLAY=$display import -window "$window" "$SHOT_DIR/$1.png"; true; }

start_game "$game"
wait_size 1280x960 || fail "the first start opens at $(window_size), not the 2× that fits"
sleep 2
# Logo, title, menu: options (each screen fades in and ignores keys meanwhile).
key z 3; key space 4; key Down 0.8; key Down 0.8; key z 4
shot options_2x
key Right 1
[ "$(window_size)" = 1280x960 ] || fail "3× does not fit, yet the window became $(window_size)"
key Left 1
wait_size 640x480 || fail "1× gives $(window_size)"
shot options_1x
key x 2
[ "$(cat "$work/game/SaveData/WindowScale.dat" 2>/dev/null)" = 1 ] || fail "the multiple was not saved"
grep -q '^0 1 9 ' "$work/game/SaveData/OptionData.dat" || fail "the option file: $(cat "$work/game/SaveData/OptionData.dat")"
end_with_escape || fail "Escape did not end the game"
wait "$pid" || fail "exit status $?"

start_game "$game"
wait_size 640x480 || fail "the next start opens at $(window_size), not the 1× saved"
end_with_escape || fail "Escape did not end the game"
wait "$pid" || fail "exit status $?"
pid=""
echo "the chosen multiple is saved and used at the next start"
