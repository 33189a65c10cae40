#!/usr/bin/env bash
# Session: keys.cfg speaks the game's own key names, the same on every build (SDL 2, SDL 1.2 and the
# SDL 1.2-on-SDL 2 layer, which names some keys otherwise). A keys.cfg with ";", "'", "[", keypad
# keys and "right super" is read without a word; those real keys then work the menus as the file
# says; keys chosen on the Controls page are written back under the same names.
# Run with the SDL 1.2-on-SDL 2 layer's folder first on LD_LIBRARY_PATH, it checks that runtime.
# Usage: bash key_names.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: key_names.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  [ -n "$x11_tmp" ] && { echo "--- keys.cfg:"; cat "$x11_tmp/game/keys.cfg"; echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

x11_start 90 || fail "cannot start Xvfb"
# look: the screen state and menu cursor of the frame the game presents next ("9 2").
look() {
  game_dump look
  awk '$1 == "screenState" {s=$2} $1 == "menuCursor" {c=$2} END {print s, c}' "$x11_tmp/look.txt"
}
# expect WHAT "STATE CURSOR": waits (200 of the game's frames at most) for the game to show it.
expect() {
  local seen i
  for i in $(seq 1 40); do
    seen=$(look)
    [ "$seen" = "$2" ] && return 0
    game_frames 5
  done
  fail "$1: state and cursor $seen, not $2"
}
# written LINE WHAT: waits (10 s at most) for keys.cfg to hold the line.
written() {
  local i
  for i in $(seq 1 40); do
    grep -qxF "$1" "$game_dir/keys.cfg" 2>/dev/null && return 0
    sleep 0.25
  done
  fail "$2"
}
key() { key_tap "$1"; }   # held until the game has read it, and let go the same way

mkdir -p "$x11_tmp/game"
printf 'thrust=right super\nback='"'"'\nmenu_up=[8]\nmenu_down=[2]\nbomb=[\npause=;\n' >"$x11_tmp/game/keys.cfg"
game_start "$build"
game_wait_window || fail "no window named Cliffhop"
wait_for_state 20 9 || fail "the main menu never came: the game shows $x11_seen"
expect "the main menu" "9 0"
grep -q keys.cfg "$x11_tmp/stderr" && fail "keys.cfg was not read whole: $(grep keys.cfg "$x11_tmp/stderr")"

key KP_Down                   # [2]: down
key KP_Down
key KP_Up                     # [8]: up
key KP_Down
expect "[2], [2], [8], [2]" "9 2"
# (xdotool holds the left Super key with the right one: as no action has it, it does nothing.)
key Super_R                   # right super: select, "Controls"
expect "right super on Controls" "12 0"

key Super_R                   # Thrust: press one...
key semicolon                 # ;, which Pause had: the two swap
key KP_Down
key semicolon                 # ; selects now: Turn left
key bracketleft               # [, which Bomb had: the two swap
written "thrust=;" "thrust was not written as ;"
written "pause=right super" "pause did not take right super"
written "turn_left=[" "turn_left was not written as ["
written "bomb=left" "bomb did not take left"
key apostrophe                # ': back
expect "' back to the main menu" "9 2"
game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
echo "PASS: ; ' [ [2] [8] and right super read from keys.cfg, work the menus and are written back by name"
