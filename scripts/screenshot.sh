#!/usr/bin/env bash
# Screenshots of the real game under a private Xvfb (320 x 240, 16-bit: the screenshot is the game).
#
#   scripts/screenshot.sh [BUILD_DIR [OUT.png]]    a game in play, by default build/ and docs/screenshot.png
#   scripts/screenshot.sh BUILD_DIR OUT.png STEP...
#   scripts/screenshot.sh --screen 1920x1080x24 BUILD_DIR docs/screenshot-fullscreen.png
#                                                  the same on a big monitor, full screen
#
# Steps run in order: a number waits that many seconds; key:K taps key K; down:K and up:K hold and
# release it; shot:FILE saves the screen. Keys are xdotool names: x, z, c, space, Left, Right, Up, Down.
# OUT.png is always taken at the end. Example: the main menu after the title:
#   scripts/screenshot.sh build /tmp/menu.png 4
set -eu
geometry=320x240x16
if [ "${1:-}" = --screen ]; then
  geometry=${2:?--screen takes WIDTHxHEIGHTxDEPTH}
  shift 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-$top/docs/screenshot.png}
shift $(( $# < 2 ? $# : 2 ))
. "$top/tests/sessions/lib/x11.sh"

steps=("$@")
if [ ${#steps[@]} -eq 0 ]; then
  # main menu, "Start Game", "Classic", then climb with the engine on
  steps=(4.5 key:x 0.4 key:x 1 down:x 4)
fi

x11_start 90 "$geometry"
game_start "$build"
game_wait_window
for step in "${steps[@]}"; do
  case $step in
    key:*) key_tap "${step#key:}" ;;
    down:*) xdotool keydown "${step#down:}" ;;
    up:*) xdotool keyup "${step#up:}" ;;
    shot:*) shot "${step#shot:}" ;;
    *) sleep "$step" ;;
  esac
done
mkdir -p "$(dirname "$out")"
shot "$out"
echo "$out"
