#!/usr/bin/env bash
# Session: the real program under Xvfb shows the title picture, then the menu backdrop, prints its
# start-up lines, and ends with status 0 when the window system asks it to quit.
# Usage: bash title_menu.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: title_menu.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  [ -n "$x11_tmp" ] && { echo "--- stdout:"; head -20 "$x11_tmp/stdout"; echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

# Pixels of a screenshot region that differ from the same region of a 160 x 120 picture doubled to
# 320 x 240. The 16-bit screen rounds colours, so small differences are allowed.
differing_pixels() {   # differing_pixels SHOT PICTURE GEOMETRY
  convert "$2" -scale 200% -crop "$3" +repage "$x11_tmp/expected.png"
  convert "$1" -crop "$3" +repage "$x11_tmp/actual.png"
  compare -metric AE -fuzz 4% "$x11_tmp/actual.png" "$x11_tmp/expected.png" null: 2>&1 | cut -d' ' -f1
}

x11_start 90 || fail "cannot start Xvfb"
game_start "$build"
game_wait_window || fail "no window named Cliffhop"
sleep 1
shot "$x11_tmp/title.png" || fail "no screenshot of the title"
sleep 3.5
shot "$x11_tmp/menu.png" || fail "no screenshot of the menu"

images="$build/game/Images"
# The title: the whole screen is the title picture (nothing is drawn over it).
title_vs_title=$(differing_pixels "$x11_tmp/title.png" "$images/Title.bmp" 320x240+0+0)
title_vs_menu=$(differing_pixels "$x11_tmp/title.png" "$images/back0.bmp" 320x240+0+0)
echo "title screen: $title_vs_title pixels differ from Title.bmp, $title_vs_menu from back0.bmp"
[ "$title_vs_title" -lt 800 ] || fail "the title screen is not the title picture"
[ "$title_vs_menu" -gt 20000 ] || fail "the title screen looks like the menu backdrop"

# The menu: text, cursor and sparkles cover the right; the strip left of the cursor is the backdrop.
menu_vs_menu=$(differing_pixels "$x11_tmp/menu.png" "$images/back0.bmp" 64x240+0+0)
menu_vs_title=$(differing_pixels "$x11_tmp/menu.png" "$images/Title.bmp" 64x240+0+0)
echo "menu screen, left strip: $menu_vs_menu pixels differ from back0.bmp, $menu_vs_title from Title.bmp"
[ "$menu_vs_menu" -lt 300 ] || fail "the menu screen does not show the menu backdrop"
[ "$menu_vs_title" -gt 5000 ] || fail "the menu screen still shows the title picture"

game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
[ "$game_status" = 0 ] || fail "exit status $game_status"

[ "$(head -n 1 "$x11_tmp/stdout")" = "Startup." ] || fail "standard output does not begin with Startup."
grep -qx "If you can read this then your Serial Cable is working!" "$x11_tmp/stdout" ||
  fail "standard output lacks the serial cable line"
echo "PASS: title, menu backdrop, start-up lines, exit status 0"
