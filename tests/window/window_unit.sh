#!/usr/bin/env bash
# Runs a unit-test program on a virtual X display, for the tests that open the real window and
# skip themselves where there is no display.
set -u
work=$(mktemp -d /tmp/runepo-window-unit-XXXXXX)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

. "$(dirname "$0")/window_lib.sh"
start_display 1280x1024
DISPLAY=$display SDL_AUDIODRIVER=dummy "$@"
