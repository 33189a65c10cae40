#!/usr/bin/env bash
# Session: a file that is no replay, started where nobody reads standard error (from the desktop),
# is refused in a small window of the game's own with the message and an OK, as well as on standard
# error; OK closes it and the program ends with its refusal's status. Started from a terminal, the
# refusal is told there only.
# Usage: bash refusal_window.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: refusal_window.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  [ -n "$x11_tmp" ] && { echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

x11_start 90 || fail "cannot start Xvfb"
mkdir -p "$x11_tmp/game"
printf 'not a replay at all, but long enough to be read as a header......\n' >"$x11_tmp/game/notes.txt"

# Standard error into a file, as a desktop launcher leaves it.
game_start "$build" notes.txt
# The refusal's window is the program's only one (the game's start-up line never comes).
window_named() { xdotool search --name '^Cliffhop$' >/dev/null 2>&1; }
wait_until 20 window_named || fail "no window named Cliffhop for the refusal"
window=$(xdotool search --name '^Cliffhop$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -lt 640 ] && [ "$HEIGHT" -lt 240 ] || fail "the refusal's window is ${WIDTH}x${HEIGHT}, not a small one"
grep -q "notes.txt: it is not a Cliffhop replay" "$x11_tmp/stderr" || fail "the refusal is not on standard error"
# The message is drawn: dark text on the light window, and more than the OK alone.
message_shown() {
  import -display "$x11_display" -window "$window" "$x11_tmp/refusal.png" 2>/dev/null || return 1
  dark=$($x11_convert "$x11_tmp/refusal.png" -colorspace gray -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
  [ "$dark" -gt 400 ]
}
dark=0
wait_until 20 message_shown || fail "the window shows no message ($dark dark pixels)"
kill -0 "$game_pid" 2>/dev/null || fail "the program did not wait for the player to read it"
xdotool windowfocus --sync "$window" 2>/dev/null || true
# A plain key: the refusal's window is no game, which counts frames for the sessions' keys.
xdotool key Return
game_wait_exit 10 || fail "OK did not close the window"
[ "$game_status" = 2 ] || fail "exit status $game_status after the refusal"
[ -n "${CLIFFHOP_SHOTS:-}" ] && cp "$x11_tmp/refusal.png" "$CLIFFHOP_SHOTS/refusal.png"

# From a terminal (a pseudo-terminal here), the message goes there and no window opens.
(cd "$x11_tmp/game" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout 20 \
  script -qec "'$build/cliffhop' notes.txt" /dev/null >"$x11_tmp/tty.txt" 2>&1)
status=$?
[ "$status" = 2 ] || fail "from a terminal: exit status $status: $(head -3 "$x11_tmp/tty.txt")"
grep -q "notes.txt: it is not a Cliffhop replay" "$x11_tmp/tty.txt" || fail "from a terminal: no message"

echo "PASS: refusal window"
