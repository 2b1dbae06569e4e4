#!/usr/bin/env bash
# Two game windows on one virtual display play online over loopback: one hosts, the other joins,
# each player chooses a character and a handicap in their own window, and a screenshot of each
# window then shows both fields of the round.
# usage: window_online.sh GAME MATERIAL_DIR GOLDEN_TWO_PLAYER_FRAME
set -u
game=$(realpath "$1")
material=$(realpath "$2")
golden=$(realpath "$3")
. "$(dirname "$0")/window_lib.sh"
begin_test online
end_both() { [ -n "${guest_pid:-}" ] && kill "$guest_pid" 2>/dev/null; end_test; }
trap end_both EXIT
start_display 1400x600

port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The host saved its port on the online page: --host without one listens there.
for side in game guest; do
  mkdir -p "$work/$side/SaveData"
  ln -s "$material" "$work/$side/Material"
  printf '%s\n%s\n' "$port" "$side" >"$work/$side/SaveData/NetData.dat"
done
start_game "$game" --host K3M7X
host_window=$window
host_pid=$pid
(cd "$work/guest" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$game" --join "127.0.0.1:$port" K3M7X) 2>"$work/guest-stderr.txt" &
guest_pid=$!
guest_window=""
for _ in $(seq 150); do
  guest_window=$(DISPLAY=$display xdotool search --onlyvisible --name "Ver_1.52" 2>/dev/null | grep -vx "$host_window" | tail -n 1)
  [ -n "$guest_window" ] && break
  kill -0 "$guest_pid" 2>/dev/null || fail "the joining game ended before its window opened"
  sleep 0.1
done
[ -n "$guest_window" ] || fail "no window for the joining game"
# Side by side, so that neither window covers the other in the screenshots.
sleep 1
DISPLAY=$display xdotool windowmove "$host_window" 0 0 >/dev/null 2>&1 || true
DISPLAY=$display xdotool windowmove "$guest_window" 700 0 >/dev/null 2>&1 || true
sleep 3  # both selects faded in, the session met

# Each player decides a character, then a handicap, in their own window.
press() {
  DISPLAY=$display xdotool windowfocus --sync "$1" >/dev/null 2>&1 || true
  DISPLAY=$display xdotool keydown --window "$1" z
  sleep 0.15
  DISPLAY=$display xdotool keyup --window "$1" z
  sleep 0.3
}
# Both fields' frames stand where the versus play screen draws them: the left field's edges and
# the watch as in a versus frame, and the right field's edges as the left field's, 417 pixels on.
same() {  # same IMAGE STRIP_A IMAGE_B STRIP_B: fewer than 5 % of the strip's pixels differ
  convert "$1" -crop "$2" +repage "$work/a.png"
  convert "$3" -crop "$4" +repage "$work/b.png"
  local differ
  differ=$(compare -metric AE -fuzz 8% "$work/a.png" "$work/b.png" null: 2>&1)
  [ "${differ%%.*}" -lt 40 ]
}
# shows_both_fields WINDOW NAME: true when the window's screenshot shows versus play, else says why
# in `why`.
shows_both_fields() {
  local shot="$work/$2.png"
  DISPLAY=$display import -window "$1" "$shot" || { why="no screenshot of the $2 window"; return 1; }
  [ -n "${SHOT_OUT:-}" ] && cp "$shot" "${SHOT_OUT%.png}-$2.png"
  for strip in 3x280+15+45 3x280+203+45 8x28+262+2; do
    same "$shot" "$strip" "$golden" "$strip" || { why="the $2 window shows no versus play at $strip"; return 1; }
  done
  same "$shot" 3x280+15+45 "$shot" 3x280+432+45 && same "$shot" 3x280+203+45 "$shot" 3x280+620+45 ||
    { why="the $2 window shows no right-hand field"; return 1; }
}
# Both decide; then the fade, the count-down and a little play. On a loaded machine a press may
# come before a select takes input: while no window shows play after a while, each decides again
# (a press in play only fires a block).
why=""
for w in "$host_window" "$guest_window"; do press "$w"; press "$w"; done
for attempt in $(seq 30); do
  sleep 1
  kill -0 "$host_pid" 2>/dev/null || fail "the hosting game ended"
  kill -0 "$guest_pid" 2>/dev/null || fail "the joining game ended"
  if [ "$attempt" -ge 7 ] && shows_both_fields "$host_window" host && shows_both_fields "$guest_window" guest; then
    why=""
    break
  fi
  [ $((attempt % 8)) -eq 0 ] && for w in "$host_window" "$guest_window"; do press "$w"; press "$w"; done
  why=${why:-"no window shows play"}
done
[ -z "$why" ] || fail "$why"
# The display ends under both games: both end with it, neither left spinning without a window.
kill "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=""
for _ in $(seq 100); do
  kill -0 "$host_pid" 2>/dev/null || kill -0 "$guest_pid" 2>/dev/null || break
  sleep 0.1
done
left=""
for p in "$host_pid" "$guest_pid"; do kill -0 "$p" 2>/dev/null && left="$left $p" && kill -9 "$p"; done
pid=""
[ -z "$left" ] || fail "a game still ran 10 s after its display ended:$left"
echo "online window test passed"
