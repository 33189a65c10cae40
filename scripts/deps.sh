#!/usr/bin/env bash
# Installs the Debian packages Cliffhop needs to build, test and run, when any is missing.
# Sourced by ./play and ./test.
# Both desktop platforms: SDL 2 (the game as shipped) and SDL 1.2 (./play --sdl12, and the tests).
cliffhop_packages=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libsdl1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev
  libgtest-dev fonts-play
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev
  vorbis-tools zlib1g-dev
  libmicrohttpd-dev nlohmann-json3-dev libsqlite3-dev libpq-dev nettle-dev libcurl4-openssl-dev
)
# The tests also check the install and the Debian package they make (with its replay file type),
# fuzz the file readers, and run the game again on the SDL 1.2-on-SDL 2 layer, which Debian installs
# in a folder of its own beside the classic library. The world table server is tested against a
# PostgreSQL 15 of its own (initdb and pg_ctl, run as nobody through runuser).
cliffhop_test_packages=(xvfb xdotool imagemagick x11-utils sox libsdl1.2-compat
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin man-db shared-mime-info libglib2.0-bin
  clang-14 libclang-rt-14-dev postgresql-15 util-linux)
# The browser build (scripts/web.sh) and its tests: Emscripten, and Chromium driven from node.
cliffhop_web_packages=(emscripten nodejs chromium)

cliffhop_install() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}"
}
