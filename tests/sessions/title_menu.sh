#!/usr/bin/env bash
# Session: the real program under Xvfb shows the title picture, then the menu backdrop, prints its
# start-up lines, and ends with status 0 when the window system asks it to quit.
# Usage: bash title_menu.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: title_menu.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  keep_session_pictures
  [ -n "$x11_tmp" ] && { echo "--- stdout:"; head -20 "$x11_tmp/stdout"; echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

x11_start 90 || fail "cannot start Xvfb"
game_start "$build"
game_wait_window || fail "no window named Cliffhop"
images="$build/game/Images"
# The title: the whole screen is the title picture (nothing is drawn over it). The game is held at
# each frame it is looked at, so the title cannot pass unseen however slow the machine.
title_seen=""
title_limit=$(( $(x11_now_ms) + 60000 ))
while [ -z "$title_seen" ] && [ "$(x11_now_ms)" -lt "$title_limit" ]; do
  game_hold || fail "the game did not stand still for a look at its screen"
  state=$(held_value screenState)
  if [ "$state" = 1 ]; then
    shot "$x11_tmp/title.png"
    n=$(differing_pixels "$x11_tmp/title.png" "$images/Title.bmp" 320x240+0+0)
    [ "$n" -le 800 ] 2>/dev/null && title_seen=yes
  fi
  game_go_on
  [ -n "$state" ] && [ "$state" != 1 ] && [ -z "$title_seen" ] &&
    fail "the game left its title (screen state $state) before the screen showed it ($n pixels differed)"
done
[ -n "$title_seen" ] || fail "the title picture never showed ($n pixels differ)"
title_vs_menu=$(differing_pixels "$x11_tmp/title.png" "$images/back0.bmp" 320x240+0+0)
echo "title screen: $title_vs_menu pixels differ from back0.bmp"
[ "$title_vs_menu" -gt 20000 ] || fail "the title screen looks like the menu backdrop"

# After about 3 s the menu: text, cursor and sparkles cover the right; the strip left of the cursor
# is the backdrop.
wait_for_picture "$images/back0.bmp" 64x240+0+0 300 30 "$x11_tmp/menu.png" ||
  fail "the menu backdrop never showed ($x11_differing pixels differ)"
menu_vs_title=$(differing_pixels "$x11_tmp/menu.png" "$images/Title.bmp" 64x240+0+0)
echo "menu screen, left strip: $menu_vs_title pixels differ from Title.bmp"
[ "$menu_vs_title" -gt 5000 ] || fail "the menu screen still shows the title picture"

game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
[ "$game_status" = 0 ] || fail "exit status $game_status"

[ "$(head -n 1 "$x11_tmp/stdout")" = "Startup." ] || fail "standard output does not begin with Startup."
grep -qx "If you can read this then your Serial Cable is working!" "$x11_tmp/stdout" ||
  fail "standard output lacks the serial cable line"
echo "PASS: title, menu backdrop, start-up lines, exit status 0"
