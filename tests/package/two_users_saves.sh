#!/usr/bin/env bash
# Two ordinary users of one machine: whatever one of them plants where the other keeps the game's
# saves (a data folder made in advance in a shared folder, a link in place of the data folder or of
# a save) never costs the player a file. The player starts an installed copy of the game (its
# window on SDL's dummy driver, closed after a few seconds with SIGTERM as a closed window ends it).
# Making users needs root, so it is skipped otherwise.
# usage: two_users_saves.sh RUNEPO
set -u
[ "$(id -u)" -eq 0 ] || { echo "skipped: making the two users needs root"; exit 77; }
command -v useradd >/dev/null && command -v runuser >/dev/null || { echo "skipped: no useradd/runuser"; exit 77; }
game=$(realpath "$1")
work=$(mktemp -d /tmp/runepo-two-users-XXXXXX)
player="rnp-player-$$"
other="rnp-other-$$"
cleanup() {
  for u in "$player" "$other"; do id "$u" >/dev/null 2>&1 && userdel --remove "$u" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  cat "$work/log.txt" 2>/dev/null
  exit 1
}

# An installed copy any user may run: PREFIX/bin/runepo beside PREFIX/share/runepo/Material.k32
# (the archive's presence is what marks a copy as installed; the pictures do not matter here).
chmod 755 "$work"
mkdir -p "$work/usr/bin" "$work/usr/share/runepo"
cp "$game" "$work/usr/bin/runepo"
: >"$work/usr/share/runepo/Material.k32"
chmod -R a+rX "$work/usr"
useradd --create-home --shell /bin/sh "$player" || fail "cannot make $player"
useradd --create-home --shell /bin/sh "$other" || fail "cannot make $other"
home=$(getent passwd "$player" | cut -d: -f6)
theirs=$(getent passwd "$other" | cut -d: -f6)
as() {
  local who=$1
  shift
  runuser -u "$who" -- "$@"
}
# A folder every user may write, as /tmp is.
shared="$work/shared"
mkdir -m 1777 "$shared"

# The player's own files that a planted link points at.
as "$player" sh -c "printf 'keep me\n' >'$home/.profile'; printf 'my notes\n' >'$home/notes'"
check_player_files() {
  [ "$(cat "$home/.profile")" = "keep me" ] || fail "$1: the player's .profile was changed"
  [ "$(cat "$home/notes")" = "my notes" ] || fail "$1: the player's notes were changed"
}

# Starts the game as the player with XDG_DATA_HOME=$1; its exit status in $status.
play() {
  (cd / && runuser -u "$player" -- env -i HOME="$home" PATH=/usr/bin:/bin XDG_DATA_HOME="$1" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 "$work/usr/bin/runepo") \
    >"$work/log.txt" 2>&1
  status=$?
}

# 1. The other user makes the data folder first, with the ranking a link to the player's .profile.
mkdir -m 1777 "$shared/a"
as "$other" mkdir -p "$shared/a/runepo/SaveData"
as "$other" chmod -R 777 "$shared/a/runepo"
as "$other" ln -s "$home/.profile" "$shared/a/runepo/SaveData/HiScore.dat"
play "$shared/a"
[ "$status" -eq 1 ] || fail "a data folder of another user: the game went on (status $status)"
grep -q "$shared/a/runepo belongs to another user" "$work/log.txt" || fail "no clear message for a foreign data folder"
check_player_files "a foreign data folder"

# 2. A link planted in place of the data folder, to a folder of the other user's choosing.
as "$other" mkdir -m 777 "$theirs/trap"
chmod 755 "$theirs"
as "$other" ln -s "$theirs/trap" "$shared/runepo"
play "$shared"
[ "$status" -eq 1 ] || fail "a planted data folder link: the game went on (status $status)"
grep -q "$shared/runepo is a link" "$work/log.txt" || fail "no clear message for a planted link"
[ -z "$(ls -A "$theirs/trap")" ] || fail "the game wrote into the folder the link led to"

# 3. A shared folder on the way that the other user could change under the player.
mkdir -m 777 "$shared/open"
play "$shared/open"
[ "$status" -eq 1 ] || fail "a folder on the way others may write: the game went on (status $status)"
grep -q "may be written by other users" "$work/log.txt" || fail "no clear message for an open folder"

# 4. The player's own data folder in the shared folder: made private, the saves written, and
#    nobody else can plant anything in it.
play "$shared/mine"
[ "$status" -eq 0 ] || fail "the player's own data folder was refused (status $status)"
data="$shared/mine/runepo"
[ "$(stat -c '%a %U' "$data")" = "700 $player" ] || fail "the data folder is not private to the player"
[ "$(stat -c '%s %U' "$data/SaveData/HiScore.dat")" = "576 $player" ] || fail "no ranking of the player's"
as "$other" ln -s "$home/.profile" "$data/SaveData/OptionData.dat" 2>/dev/null &&
  fail "the other user could plant a link in the player's data folder"

# 5. The player's own link from a save to a file outside the data folder: the save is refused and
#    the link and the file stay as they are; the game still runs.
as "$player" rm "$data/SaveData/HiScore.dat"
as "$player" ln -s "$home/notes" "$data/SaveData/HiScore.dat"
play "$shared/mine"
[ "$status" -eq 0 ] || fail "a save link to a file outside stopped the game (status $status)"
[ -L "$data/SaveData/HiScore.dat" ] || fail "the link was replaced"
check_player_files "a save link outside the data folder"
echo "two users test passed"
