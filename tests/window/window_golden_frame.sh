#!/usr/bin/env bash
# The real window shows the very frame the headless backend composes: once the title picture is
# up, a screenshot of the window must equal the golden title frame byte for byte, each pixel an
# n × n block at the window multiple n kept in SaveData/WindowScale.dat (1 unless given), on a
# display just large enough for it. The frame-rate figure follows the real clock, so the option
# file hides it; the press-start line blinks (half a second shown, half hidden), so shots are taken
# until one matches.
# usage: window_golden_frame.sh GAME MATERIAL_DIR GOLDEN.png [MULTIPLE]
set -u
game=$(realpath "$1")
material=$(realpath "$2")
golden=$(realpath "$3")
scale=${4:-1}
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
case $scale in
  1) start_display 640x480 ;;
  2) start_display 1312x1024 ;;
  3) start_display 1952x1504 ;;
  *) fail "no multiple $scale" ;;
esac

mkdir -p "$work/game/SaveData"
printf '0 0 9 14933 \n' > "$work/game/SaveData/OptionData.dat"
[ "$scale" -eq 1 ] || printf '%d\n' "$scale" > "$work/game/SaveData/WindowScale.dat"
ln -s "$material" "$work/game/Material"
convert "$golden" -sample "$((scale * 100))%" -depth 8 "rgb:$work/golden.rgb" || fail "cannot read $golden"
start_game "$game"
wait_size "$((640 * scale))x$((480 * scale))" || fail "the window is $(window_size), not $scale×"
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
  DISPLAY=$display import -window "$window" "$work/shot.png" || fail "no screenshot"
  convert "$work/shot.png" -depth 8 "rgb:$work/shot.rgb"
  if cmp -s "$work/shot.rgb" "$work/golden.rgb"; then
    matched=$i
    break
  fi
done
[ -n "$matched" ] || fail "no screenshot equals $(basename "$golden")"
echo "shot $matched equals $(basename "$golden") at $scale× byte for byte"
