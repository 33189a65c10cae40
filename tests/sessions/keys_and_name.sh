#!/usr/bin/env bash
# Session: the player's own keys and name. With a keys.cfg that moves thrust to w, x no longer
# chooses in the menus, w starts a Classic game and flies it; the lost game earns the empty table's
# first place, so the game asks for a name; the name typed goes into the table entry and, at the
# quit, into the settings file; the replay and the entry both play back to their recorded end.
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

# Held, w starts the Classic game and thrusts; turned a quarter left, the ship leaves at the side.
key_down w
game_frames 40
held_shot "$x11_tmp/flying.png"
for attempt in 1 2 3; do
  hold_key Left 8
  for i in $(seq 1 30); do
    [ -f "$game_dir/replay0" ] && break
    game_frames 5
  done
  [ -f "$game_dir/replay0" ] && break
done
key_up w
[ -f "$game_dir/replay0" ] || fail "the game started by w did not end at the side"

# The lost game asks for a name over the menu backdrop.
wait_state 15 "the name page never came"
wait_for_picture "$build/game/Images/back0.bmp" 64x240+0+0 300 20 "$x11_tmp/name-page.png" ||
  fail "the name page's backdrop never showed ($x11_differing pixels differ)"
[ -z "$(ls -A "$game_dir/HiScore")" ] || fail "the table entry was made before the name was given"
for i in 1 2 3 4 5 6 7 8; do key_tap BackSpace; done
# Typed letters reach the page as events, one a frame: the page has them all once as many frames as
# there were key events (presses and releases, the shift for the capital) have passed.
xdotool type --delay 120 "Ann-2"
game_frames 30
held_shot "$x11_tmp/name-typed.png"
key_tap Return
wait_until 20 test -f "$game_dir/HiScore/cle01" || fail "no Classic Easy entry after the name was given"
held_shot "$x11_tmp/table.png"

game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
[ "$game_status" = 0 ] || fail "exit status $game_status"

entry_name=$(dd if="$game_dir/HiScore/cle01" bs=1 skip=16 count=8 2>/dev/null | tr -d '\0')
[ "$entry_name" = "Ann-2" ] || fail "the table entry is named '$entry_name', not Ann-2"
settings_name=$(dd if="$game_dir/Cliffhop.cfg" bs=1 skip=60 count=12 2>/dev/null | tr -d '\0')
[ "$settings_name" = "Ann-2" ] || fail "the settings file holds the name '$settings_name', not Ann-2"
grep -qx 'thrust=w' "$game_dir/keys.cfg" || fail "keys.cfg lost its line"

for replay in replay0 HiScore/cle01; do
  (cd "$game_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/cliffhop-replay" verify "$replay") ||
    fail "$replay does not play back to its recorded end"
done
[ -n "${CLIFFHOP_SESSION_SHOTS:-}" ] && cp "$x11_tmp"/*.png "$CLIFFHOP_SESSION_SHOTS"/
echo "PASS: w from keys.cfg chooses and thrusts, x does not; the name typed is in the entry and the settings"
