#!/usr/bin/env bash
# On a display without a graphics processor (Xvfb) the window writes its frames into its own
# surface and never loads a GL driver: once the title is up, no GL, EGL, DRI or LLVM library is
# mapped into the game. With --verbose it says so, once, on the error output.
# usage: window_no_gl.sh GAME MATERIAL_DIR
set -u
game=$(realpath "$1")
material=$(realpath "$2")
. "$(dirname "$0")/window_lib.sh"
begin_test nogl
start_display 640x480
mkdir -p "$work/game"
ln -s "$material" "$work/game/Material"
start_game "$game" --verbose
# The title, its music and the first frames of the demonstration's set-up.
sleep 6
kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
graphics=$(grep -E 'lib(GL|GLX|EGL|LLVM)[^/]*\.so|_dri\.so' "/proc/$pid/maps" | awk '{ print $6 }' | sort -u)
[ -z "$graphics" ] || fail "a graphics driver is mapped: $graphics"
said=$(grep -c "window's own surface: no GPU render device" "$work/stderr.txt")
[ "$said" -eq 1 ] || fail "--verbose said it $said times: $(cat "$work/stderr.txt")"
end_with_escape || fail "Escape did not end the game"
wait "$pid" || fail "exit status $?"
pid=""
echo "no graphics driver mapped"
