#!/usr/bin/env bash
# The real window shows the very frame the headless backend composes: on a 640 × 480 display the
# window is the whole screen at 1×, and once the title picture is up, a screenshot of it must equal
# the golden title frame byte for byte. The frame-rate figure follows the real clock, so the option
# file hides it; the press-start line blinks (half a second shown, half hidden), so shots are taken
# until one matches.
# usage: window_golden_frame.sh GAME MATERIAL_DIR GOLDEN.png
set -u
game=$(realpath "$1")
material=$(realpath "$2")
golden=$(realpath "$3")
work=$(mktemp -d /tmp/runepo-window-golden-XXXXXX)
cleanup() {
  [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  tail -5 "$work/stderr.txt" 2>/dev/null
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/runepo-window-golden-fail.png"
  exit 1
}

. "$(dirname "$0")/window_lib.sh"
start_display 640x480

mkdir -p "$work/game/SaveData"
printf '0 0 9 14933 \n' > "$work/game/SaveData/OptionData.dat"
ln -s "$material" "$work/game/Material"
convert "$golden" -depth 8 "rgb:$work/golden.rgb" || fail "cannot read $golden"
start_game "$game"
# The logo holds 200 frames and fades out in 51, the title fades in over 51: about 5.2 s; the
# picture then stays for 14 s before the demonstration, and comes back after it; shots go on for
# up to 50 s, so a slow start on a loaded machine still meets the picture.
sleep 6
matched=""
deadline=$((SECONDS + 50))
i=0
while [ "$SECONDS" -lt "$deadline" ]; do
  i=$((i + 1))
  kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
  DISPLAY=$display import -window root "$work/shot.png" || fail "no screenshot"
  convert "$work/shot.png" -depth 8 "rgb:$work/shot.rgb"
  if cmp -s "$work/shot.rgb" "$work/golden.rgb"; then
    matched=$i
    break
  fi
done
[ -n "$matched" ] || fail "no screenshot equals $(basename "$golden")"
echo "shot $matched equals $(basename "$golden") byte for byte"
