# Shared by the window tests: a virtual X display, the game started in a work folder on it and
# its window found. The caller sets `work` and defines `fail`, or has begin_test do both.

# begin_test NAME: a fresh work folder in `work`; on exit the game, a window manager (`wm`) and
# the display are ended and the folder removed. `fail` says why, with the game's last words.
begin_test() {
  work=$(mktemp -d "/tmp/runepo-$1-XXXXXX")
  trap end_test EXIT
}
end_test() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
fail() { echo "FAILED: $*"; tail -5 "$work/stderr.txt" 2>/dev/null; exit 1; }

# start_display SIZE: Xvfb on a display number it finds free itself (two tests drawing the same
# number would share, or lose, a server); sets `display` and `xvfb`.
start_display() {
  Xvfb -displayfd 3 -screen 0 "$1"x24 -nolisten tcp 3>"$work/display-number" >/dev/null 2>&1 &
  xvfb=$!
  # A loaded machine may take seconds to bring the server up; a test never starts the game on a
  # display that is not there.
  for _ in $(seq 300); do [ -s "$work/display-number" ] && break; sleep 0.05; done
  [ -s "$work/display-number" ] || fail "the virtual display did not start"
  display=":$(head -n 1 "$work/display-number")"
  local up=""
  for _ in $(seq 100); do DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && up=1 && break; sleep 0.1; done
  [ -n "$up" ] || fail "the virtual display $display does not answer"
}

# start_game GAME [ARGUMENT]: runs the game in $work/game without sound; sets `pid` and `window`. SDL may
# replace its first window with another when it sets up the renderer, so the window counts as
# found once the same one has been seen for half a second. The C locale keeps the game in
# Japanese, whatever the machine's language.
# A game that finds no display to open its window on says so and ends; on a loaded machine the
# server has been seen to refuse a connection for a moment, so such a start is tried once more.
start_game() {
  local tries=2
  while :; do
    (cd "$work/game" && DISPLAY=$display SDL_AUDIODRIVER=dummy LC_ALL=C exec "$@") 2>"$work/stderr.txt" &
    pid=$!
    wait_for_window && return 0
    tries=$((tries - 1))
    grep -q "no window could be opened" "$work/stderr.txt" && [ "$tries" -gt 0 ] || break
    echo "the game found no display at $display; starting it again"
  done
  DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 || fail "the virtual display $display went away"
  fail "the game ended before its window opened"
}
# wait_for_window: sets `window` once the game's window has stood for half a second; false when
# the game ended first.
wait_for_window() {
  window=""
  local seen="" same=0
  for _ in $(seq 150); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name "Ver_1.52" 2>/dev/null | tail -n 1)
    if [ -n "$window" ] && [ "$window" = "$seen" ]; then
      same=$((same + 1))
      [ "$same" -ge 5 ] && break
    else
      same=0
      seen=$window
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -n "$window" ] && [ "$same" -ge 5 ] || fail "no game window"
}

# end_with_escape: presses Escape in the game's window until the game has ended, up to three
# times; true once it has. No window manager runs here, so the window is given the keyboard focus
# directly; the focus may take a moment on a loaded machine, so a press that found none is sent
# again.
end_with_escape() {
  for _ in 1 2 3; do
    DISPLAY=$display xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
    DISPLAY=$display xdotool key Escape
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  done
  ! kill -0 "$pid" 2>/dev/null
}

# window_size: the game window's size as WxH.
window_size() { DISPLAY=$display xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }'; }
# wait_size WxH: waits up to 10 s for the game window to take that size.
wait_size() { for _ in $(seq 50); do [ "$(window_size)" = "$1" ] && return 0; sleep 0.2; done; return 1; }
