#!/usr/bin/env bash
# The game's command line from the shell: help, version, mistakes, and data it cannot find.
# Usage: bash command_line.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: command_line.sh BUILD_DIR}" && pwd)
work=$(mktemp -d /tmp/cliffhop-cmdline-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/home"
cd "$work/empty"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# status, a line the output must hold (grep pattern), then the arguments. No video driver: a case
# that wrongly starts the game fails at once instead of opening a window.
program="$build/cliffhop"
expect() {
  local want=$1 text=$2 got
  shift 2
  HOME="$work/home" XDG_DATA_HOME= SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy \
    timeout 20 "$program" "$@" >"$work/out" 2>&1
  got=$?
  [ "$got" = "$want" ] || fail "cliffhop $*: exit $got, expected $want: $(head -5 "$work/out")"
  grep -q -- "$text" "$work/out" || fail "cliffhop $*: no \"$text\" in: $(head -5 "$work/out")"
}

expect 0 '^usage: cliffhop' --help
expect 0 '--data DIR' -h
expect 0 '^cliffhop [0-9]' --version
expect 2 'unknown option "--no-such-option"' --no-such-option
expect 2 'stray-word: it cannot be read' stray-word
expect 2 'one replay at a time' first-word second-word
expect 2 '--data needs a folder' --data
expect 1 "no game data in $work/empty" --data "$work/empty"
# The build's program finds the data its build made beside it (game/); a copy of it elsewhere, with
# nothing installed either, finds none.
if [ ! -e /usr/local/share/games/cliffhop/Images/Title.bmp ]; then
  mkdir -p "$work/bin"
  cp "$build/cliffhop" "$work/bin/"
  program="$work/bin/cliffhop"
  expect 1 'name the folder with --data DIR'
  program="$build/cliffhop"
fi
[ ! -e "$work/home/.local" ] || fail "a game that could not start made the player's folder"
[ -z "$(ls -A "$work/empty")" ] || fail "a game that could not start wrote where it was started"

[ "$failures" = 0 ] && echo "PASS: command line"
exit $((failures > 0))
