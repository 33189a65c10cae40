#!/usr/bin/env bash
# Session: the player's own keys and name. With a keys.cfg that moves thrust to w, x no longer
# chooses in the menus, w starts a Classic game and flies it; the game, lost before it scored,
# earns no place even in the empty table, so no name is asked; the name typed on the options page
# goes, at the quit, into the settings file; the replay plays back to its recorded end.
# Usage: bash keys_and_name.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: keys_and_name.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  [ -n "${CLIFFHOP_SESSION_SHOTS:-}" ] && cp "$x11_tmp"/*.png "$CLIFFHOP_SESSION_SHOTS"/ 2>/dev/null
  keep_session_pictures
  [ -n "$x11_tmp" ] && { echo "--- stdout:"; head -30 "$x11_tmp/stdout"; echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

# differing_title BEFORE AFTER: pixels that differ in the title line of two screenshots.
differing_title() {
  "$x11_convert" "$1" -crop 200x16+60+20 +repage "$x11_tmp/title-a.png"
  "$x11_convert" "$2" -crop 200x16+60+20 +repage "$x11_tmp/title-b.png"
  compare -metric AE -fuzz 4% "$x11_tmp/title-a.png" "$x11_tmp/title-b.png" null: 2>&1 | cut -d' ' -f1
}

wait_state() {   # wait_state STATE WHAT
  wait_for_state 20 "$1" || fail "$2: the game shows $x11_seen"
}

x11_start 90 || fail "cannot start Xvfb"
mkdir -p "$x11_tmp/game"
printf '# thrust on w\nthrust=w\n' >"$x11_tmp/game/keys.cfg"
game_start "$build"
game_wait_window || fail "no window named Cliffhop"
wait_state 9 "the main menu never came"
wait_for_picture "$build/game/Images/back0.bmp" 64x240+0+0 300 20 "$x11_tmp/main.png" ||
  fail "the main menu's backdrop never showed ($x11_differing pixels differ)"

# Each key is held until the game has read it, and let go the same way: a key that does nothing
# has had its chance.
key_tap x
held_shot "$x11_tmp/after-x.png"
n=$(differing_title "$x11_tmp/main.png" "$x11_tmp/after-x.png")
echo "x on the main menu: $n pixels of the title changed"
[ "$n" -lt 100 ] || fail "x still chooses in the menus"
game_shows 9 || fail "x left the main menu: the game shows $x11_seen"
key_tap w
wait_state 10 "w did not open the start-game menu"
held_shot "$x11_tmp/start-menu.png"
n=$(differing_title "$x11_tmp/main.png" "$x11_tmp/start-menu.png")
echo "w on the main menu: $n pixels of the title changed"
[ "$n" -gt 300 ] || fail "the start-game menu does not show its title"
key_tap x
held_shot "$x11_tmp/start-menu-after-x.png"
n=$(differing_title "$x11_tmp/start-menu.png" "$x11_tmp/start-menu-after-x.png")
[ "$n" -lt 100 ] || fail "x changed the start-game menu"
game_shows 10 || fail "x started a game: the game shows $x11_seen"

# Held, w starts the Classic game and thrusts; turned early to between up and left, the ship leaves
# at the side low enough never to reach the band that scrolls the landscape, so the game ends with
# no score. Left is held until the nose (768 up, 512 left) is half-way to the left.
ship_seen() {
  x11_seen="screen state $(held_value screenState), nose at $(held_value shipAngle), ship at ($(held_value shipX), $(held_value shipY)), lives $(held_value lives), score $(held_value score)"
}
game_ended_or_ship_lost() {   # the replay is written, or a new ship stands at the start (nose up)
  [ -f "$game_dir/replay0" ] && return 0
  game_hold || return 1
  ship_seen
  local lives angle
  lives=$(held_value lives)
  angle=$(held_value shipAngle)
  game_go_on
  [ "$lives" != "$1" ] && [ "$angle" = 768 ]
}
key_down w
held_shot "$x11_tmp/flying.png"
for attempt in 1 2 3; do
  hold_key_until Left shipAngle -le 672 || fail "Left did not turn the ship: $x11_seen"
  game_hold || fail "the game did not stop after the turn"
  lives=$(held_value lives)
  game_go_on
  wait_until 30 game_ended_or_ship_lost "$lives"
  [ -f "$game_dir/replay0" ] && break
  echo "attempt $attempt: the ship did not leave at the side ($x11_seen)"
done
key_up w
[ -f "$game_dir/replay0" ] || fail "the game started by w did not end at the side: $x11_seen"

# The game scored nothing, so it earns no place: no name is asked for; the game-over screen shows,
# and w (Select) leads on from it to the start menu.
wait_state 3 "the game-over screen never came"
held_shot "$x11_tmp/game-over.png"
[ -z "$(ls -A "$game_dir/HiScore" 2>/dev/null)" ] || fail "a game that scored nothing entered a table"
key_tap w
wait_state 10 "w on the game-over screen did not lead to the start menu"
# The name is given on the options page's "Change Name:": Escape to the main menu, its Options, then
# four rows down.
key_tap Escape
wait_state 9 "Escape did not lead back to the main menu"
key_tap Down
key_tap w
wait_state 11 "the options page never came"
for i in 1 2 3 4; do key_tap Down; done
key_tap w
wait_state 15 "Change Name did not open the name page"
for i in 1 2 3 4 5 6 7 8; do key_tap BackSpace; done
# Typed letters reach the page as events, one a frame: the page has them all once as many frames as
# there were key events (presses and releases, the shift for the capital) have passed.
xdotool type --delay 120 "Ann-2"
game_frames 30
held_shot "$x11_tmp/name-typed.png"
key_tap Return
wait_state 11 "Return on the name page did not lead back to the options"
held_shot "$x11_tmp/options.png"

game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
[ "$game_status" = 0 ] || fail "exit status $game_status"

settings_name=$(dd if="$game_dir/Cliffhop.cfg" bs=1 skip=60 count=12 2>/dev/null | tr -d '\0')
[ "$settings_name" = "Ann-2" ] || fail "the settings file holds the name '$settings_name', not Ann-2"
grep -qx 'thrust=w' "$game_dir/keys.cfg" || fail "keys.cfg lost its line"

for replay in replay0; do
  (cd "$game_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/cliffhop-replay" verify "$replay") ||
    fail "$replay does not play back to its recorded end"
done
[ -n "${CLIFFHOP_SESSION_SHOTS:-}" ] && cp "$x11_tmp"/*.png "$CLIFFHOP_SESSION_SHOTS"/
echo "PASS: w from keys.cfg chooses and thrusts, x does not; a game of no score asks no name; the name typed is in the settings"
