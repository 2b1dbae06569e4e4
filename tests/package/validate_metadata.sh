#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo an installed game carries must pass the desktop's
# own validators: desktop-file-validate without a word, appstreamcli without a warning; the manual
# page must format without a warning.
# usage: validate_metadata.sh PACKAGING_DIR MAN_PAGE
set -u
dir=$1
fail() { echo "FAILED: $*"; exit 1; }
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (Debian package desktop-file-utils)"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (Debian package appstream)"

out=$(desktop-file-validate "$dir/runepo.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
appstreamcli validate --no-net --pedantic "$dir"/*.metainfo.xml || fail "metainfo"
command -v groff >/dev/null || fail "groff is missing (Debian package groff-base)"
out=$(LC_ALL=C.UTF-8 groff -man -ww -z "$2" 2>&1) || fail "manual page: $out"
[ -z "$out" ] || fail "manual page: $out"
echo "desktop entry, metainfo and manual page are valid"
