#!/usr/bin/env bash
# The Debian package from end to end: cpack makes it, apt installs it, a user made for the test
# starts the installed game on a virtual display, sees the logo, quits with Escape and finds the key
# table and the ranking in their own data folder and nothing new in the install prefix; removing
# the package leaves those saves. It installs into /usr, so it runs as root only (CI) and is skipped
# otherwise, or when the machine has the game installed already.
# usage: package_test.sh BUILD_DIR
set -u
build=$(realpath "$1")
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
if dpkg-query -W -f='${Status}' runepo 2>/dev/null | grep -q "ok installed"; then
  echo "skipped: runepo is installed on this machine, and a test must not replace it"
  exit 77
fi

work=$(mktemp -d /tmp/runepo-package-XXXXXX)
user="runepo-pkg-$$"
installed=""
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  [ -n "$installed" ] && dpkg --remove runepo >/dev/null 2>&1
  id "$user" >/dev/null 2>&1 && userdel --remove "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  tail -5 "$work/log.txt" 2>/dev/null
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/runepo-package-fail.png"
  exit 1
}
took() { echo "$1: $(( $(date +%s%N) / 1000000 - mark )) ms"; mark=$(( $(date +%s%N) / 1000000 )); }
mark=$(( $(date +%s%N) / 1000000 ))

# The package: its dependencies and exactly the files of an installed copy.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/log.txt" 2>&1 ||
  fail "cpack could not make the package"
deb=$(find "$work/out" -maxdepth 1 -name 'runepo_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no runepo_*.deb"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for needed in libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libvorbisfile3 libfontconfig1 libenet7 libminiupnpc17 \
  fonts-ipafont-gothic fonts-dejavu-core; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed"
done
expected="/usr/bin/runepo
/usr/share/applications/runepo.desktop"
for size in 16 22 24 32 48 64 128 256; do
  expected+=$'\n'"/usr/share/icons/hicolor/${size}x${size}/apps/runepo.png"
done
expected+=$'\n'"/usr/share/locale/en/LC_MESSAGES/runepo.mo"
expected+=$'\n'"/usr/share/man/man6/runepo.6.gz"
expected+=$'\n'"/usr/share/metainfo/io.github.runepo.runepo.metainfo.xml
/usr/share/runepo/Material.k32"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)
[ "$files" = "$(sort <<<"$expected")" ] || fail "the package holds other files than an installed copy:
$files"
took "package made"

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=120 \
  "$deb" >"$work/log.txt" 2>&1 || fail "apt-get could not install the package"
[ -x /usr/bin/runepo ] || fail "no /usr/bin/runepo"
took "installed"

# A fresh player starts the installed game from a folder they may not write to.
useradd --create-home --shell /bin/sh "$user" || fail "cannot make the test user"
home=$(getent passwd "$user" | cut -d: -f6)
. "$(dirname "$0")/../window/window_lib.sh"
start_display 800x600
(cd / && exec runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" \
  SDL_AUDIODRIVER=dummy runepo) >"$work/log.txt" 2>&1 &
pid=$!
# The logo shows within a few seconds of start: a third of the game's 640 × 480 lit, not a blank frame.
logo=""
for _ in $(seq 60); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended by itself"
  if DISPLAY=$display import -window root "$work/shot.png" 2>/dev/null; then
    lit=$(convert "$work/shot.png" -colorspace Gray -threshold 20% -format "%[fx:mean*w*h]" info:)
    awk -v n="$lit" 'BEGIN { exit !(n > 100000) }' && { logo=1; break; }
  fi
  sleep 0.25
done
[ -n "$logo" ] || fail "the logo never showed (lit pixels: ${lit:-none})"
echo "logo shown, lit pixels: $lit"
[ -n "${SHOT_OUT:-}" ] && cp "$work/shot.png" "$SHOT_OUT"
window=$(DISPLAY=$display xdotool search --name "Ver_1.52" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no game window"
end_with_escape || fail "Escape did not end the game"
wait "$pid" || fail "the game ended with status $?"
pid=""
took "played"

data="$home/.local/share/runepo"
[ "$(stat -c '%a %U' "$data" 2>/dev/null)" = "700 $user" ] || fail "no private data folder $data of $user"
[ "$(wc -l <"$data/SaveData/keyData.dat")" -eq 14 ] || fail "no key table of 14 lines in $data"
[ "$(stat -c %s "$data/SaveData/HiScore.dat")" -eq 576 ] || fail "no ranking in $data"
[ "$(stat -c %U "$data/SaveData/HiScore.dat")" = "$user" ] || fail "the ranking is not the player's"
[ "$(find /usr/share/runepo -mindepth 1)" = /usr/share/runepo/Material.k32 ] ||
  fail "the game wrote into the install prefix: $(find /usr/share/runepo -mindepth 1)"

# Removing the package takes all of it and leaves the player's saves.
dpkg --remove runepo >"$work/log.txt" 2>&1 || fail "dpkg could not remove the package"
installed=""
for gone in /usr/bin/runepo /usr/share/runepo; do
  [ ! -e "$gone" ] || fail "$gone is left after removal"
done
for save in keyData.dat HiScore.dat; do
  [ -f "$data/SaveData/$save" ] || fail "$save went with the package"
done
took "removed"
echo "package test passed"
