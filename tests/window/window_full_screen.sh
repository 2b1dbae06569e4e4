#!/usr/bin/env bash
# Full screen in the real window: the game starts full screen from its option file (the picture
# letterboxed, not stretched), goes through the title and the menu to the options, switches to a
# window and back to full screen, and keeps drawing its pictures. Under a window manager full
# screen is the window manager's; with "bare" no window manager runs, and a borderless window
# covers the screen instead. Shots are left in $SHOT_DIR when it is set.
# usage: window_full_screen.sh GAME MATERIAL_DIR [bare]
set -u
game=$(realpath "$1")
material=$(realpath "$2")
bare=${3:-}
. "$(dirname "$0")/window_lib.sh"
begin_test fullscreen
start_display 1280x1024
if [ -z "$bare" ]; then
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi

mkdir -p "$work/game/SaveData"
ln -s "$material" "$work/game/Material"
printf '1 1 9 14933 \n' > "$work/game/SaveData/OptionData.dat"
head -c 576 /dev/zero > "$work/game/SaveData/HiScore.dat"
start_game "$game"

# Without a window manager the window is given the keyboard focus directly.
key() {
  DISPLAY=$display xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
    DISPLAY=$display xdotool windowfocus --sync "$window" >/dev/null 2>&1
  DISPLAY=$display xdotool key "$1"; sleep "${2:-0.4}"
}
size() { window_size; }
# The window covers the whole screen from its top-left corner.
covers() { DISPLAY=$display xdotool getwindowgeometry "$window" | grep -q "Position: 0,0"; }
shot() { DISPLAY=$display import -window root "$work/$1.png" || fail "no screenshot"; [ -n "${SHOT_DIR:-}" ] && cp "$work/$1.png" "$SHOT_DIR/"; }
# Mean brightness (0..1) of a band of rows of a shot.
band() { convert "$work/$1.png" -crop "1280x$3+0+$2" -colorspace Gray -format "%[fx:mean]" info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Full screen at start: 1280 × 960 in the middle of 1280 × 1024, black bands above and below.
wait_size 1280x1024 || fail "full screen window is $(size)"
covers || fail "the full-screen window does not start at the screen's corner"
sleep 1
shot full_logo
above "$(band full_logo 0 30)" 0.01 && fail "no black band above the letterboxed picture"
above "$(band full_logo 994 30)" 0.01 && fail "no black band below the letterboxed picture"
above "$(band full_logo 100 800)" 0.2 || fail "the full-screen picture is dark"

# Logo, title, menu: options. Each screen fades in for 51 frames and ignores keys meanwhile; the
# waits leave room for a machine busy with other tests.
key z 3; key space 4; key Down 0.8; key Down 0.8; key z 4
key Right 1
wait_size 640x480 || fail "windowed size is $(size)"
sleep 1
shot window_options
above "$(band window_options 300 400)" 0.1 || fail "the window shows no picture"
key Left 1
wait_size 1280x1024 || fail "full screen again is $(size)"
sleep 1
shot full_options
above "$(band full_options 100 800)" 0.2 || fail "the pictures are gone after the switches"
key Escape 1
kill -0 "$pid" 2>/dev/null && fail "Escape did not end the game"
wait "$pid" || fail "exit status $?"
pid=""
echo "full-screen test passed${bare:+ without a window manager}"
