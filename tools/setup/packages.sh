# Debian packages the game needs; sourced by ./play and ./check. dpkg-dev and file let cpack list
# the package's libraries; the tests validate the desktop files and make a user (passwd).
# ensure_packages PKG... installs what is missing (apt-get when root, otherwise prints the one
# sudo line to run and stops).
RUNEPO_BUILD_PACKAGES="g++ make cmake pkg-config libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev libcairo2-dev
  libvorbis-dev libogg-dev libfontconfig-dev fonts-ipafont-gothic libgtest-dev libbenchmark-dev dpkg-dev file
  libenet-dev libminiupnpc-dev gettext fonts-dejavu-core"
RUNEPO_TEST_PACKAGES="python3 xvfb xdotool imagemagick openbox clang clang-format libclang-rt-14-dev
  desktop-file-utils appstream passwd groff-base iproute2 util-linux"

ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Some packages the game needs are missing. Run this once, then try again:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}
