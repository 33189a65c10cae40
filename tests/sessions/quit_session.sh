#!/usr/bin/env bash
# Session: start a Classic game from the menus, thrust, pause, choose Quit. The program must end
# with status 0, leave a 100-byte settings file, and leave the record slot's earlier game as it was.
# Usage: bash quit_session.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: quit_session.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  keep_session_pictures
  [ -n "$x11_tmp" ] && { echo "--- stdout:"; head -30 "$x11_tmp/stdout"; echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

wait_state() {   # wait_state STATE PAUSED WHAT
  wait_for_state 20 "$1" "$2" || fail "$3: the game shows $x11_seen"
}

x11_start 90 || fail "cannot start Xvfb"
# The slot holds an earlier game, which a game left through the pause menu must not replace.
mkdir -p "$x11_tmp/game"
cp "$build/game/demos/classic.replay" "$x11_tmp/game/replay0"
game_start "$build"
game_wait_window || fail "no window named Cliffhop"
# the title gives way to the main menu after about 3 s
wait_state 9 "" "the main menu never came"
key_tap x                 # "Start Game"
wait_state 10 "" "Start Game did not open the start-game menu"
key_tap x                 # "Classic"
wait_state 2 0 "Classic did not start a game"
# A short burst of thrust: the ship lifts, well below the rock.
hold_key_until x shipY -le 175 || fail "x did not lift the ship: $x11_seen"
held_shot "$x11_tmp/playing.png"
key_tap space             # pause
wait_state 2 1 "space did not pause"
key_tap Up                # from "Resume" up wraps to "Quit"
held_shot "$x11_tmp/paused.png"
key_down x                # Quit: the game ends on it, and has no more frames to hold
xdotool keyup x
game_wait_exit 20 || fail "the game did not end after Quit"
[ "$game_status" = 0 ] || fail "exit status $game_status"

cfg_size=$(stat -c %s "$game_dir/Cliffhop.cfg" 2>/dev/null || echo missing)
[ "$cfg_size" = 100 ] || fail "Cliffhop.cfg is $cfg_size bytes, not 100"
cmp -s "$game_dir/replay0" "$build/game/demos/classic.replay" || fail "replay0 is not the earlier game"
[ ! -e "$game_dir/replay0.new" ] || fail "the unfinished game was left behind as replay0.new"

# The replay tool reads the data folder it is run from.
(cd "$game_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/cliffhop-replay" info replay0) || fail "cliffhop-replay cannot read replay0"
(cd "$game_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/cliffhop-replay" verify replay0) || fail "replay0 does not play back to its recorded end"
echo "PASS: quit from the pause menu, settings written, the slot's earlier game kept and verified"
