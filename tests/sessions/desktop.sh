#!/usr/bin/env bash
# Session: the game on a 1920 x 1080 desktop (Xvfb, 24-bit, no window manager). Full screen shows the
# game's own picture at 4x, centred on black, pixel for pixel; Alt+Enter and F11 switch to a 3x window
# and back while a game goes on; Escape and Space pause and resume; a lost focus and a minimised
# window pause; the game recorded across all of it verifies. --window --scale 3 opens a 960 x 720
# window, and the choice is kept in display.cfg until --fullscreen. In both, a key shows on the
# screen one frame after the game reads it: the picture presented is the one on the screen.
# Run with the SDL 1.2-on-SDL 2 layer's folder first on LD_LIBRARY_PATH, it checks that runtime.
# Usage: bash desktop.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: desktop.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  [ -n "$x11_tmp" ] && { echo "--- stdout:"; head -30 "$x11_tmp/stdout"; echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

# The display options in the usage (the command line's own session tries the rest).
out=$("$build/cliffhop" --help) || fail "--help: exit status $?"
grep -q -- "--scale N" <<<"$out" || fail "--help does not list --scale"
"$build/cliffhop" --scale 0 >/dev/null 2>&1
status=$?
[ "$status" = 2 ] || fail "--scale 0: exit status $status, not 2"

x11_start 90 1920x1080x24 || fail "cannot start Xvfb"
export CLIFFHOP_SCREEN_DUMP="$x11_tmp/dump.bmp"

# present_next NAME: lets a held game run to its next present only, and holds it there again.
present_next() {
  local i
  rm -f "$CLIFFHOP_SCREEN_DUMP" "$CLIFFHOP_SCREEN_DUMP.txt"
  kill -USR1 "$game_pid"          # waits, pending, until the game goes on
  kill -CONT "$game_pid"
  for i in $(seq 1 40); do
    [ -e "$CLIFFHOP_SCREEN_DUMP.txt" ] && [ "$(game_state)" = T ] && break
    sleep 0.05
  done
  [ "$(game_state)" = T ] && [ -e "$CLIFFHOP_SCREEN_DUMP.txt" ] || fail "the game did not stop at the present $1"
  shot "$x11_tmp/$1.png"
  cp "$CLIFFHOP_SCREEN_DUMP" "$x11_tmp/$1.bmp"
  cp "$CLIFFHOP_SCREEN_DUMP.txt" "$x11_tmp/$1.txt"
}

go_on() { kill -CONT "$game_pid"; }

state_of() { awk '$1 == "screenState" {print $2}' "$x11_tmp/$1.txt"; }
cursor_in() { awk '$1 == "menuCursor" {print $2}' "$x11_tmp/$1.txt"; }
paused_in() { awk '$1 == "paused" {print $2}' "$x11_tmp/$1.txt"; }

# differing NAME SCALE X Y: how many screenshot pixels differ from the game's picture scaled SCALE
# times at (X, Y) on a black screen; with a window (not full screen) only its area is compared.
differing() {
  local name=$1 scale=$2 x=$3 y=$4 whole=${5:-full}
  local w=$((320 * scale)) h=$((240 * scale))
  "$x11_convert" "$x11_tmp/$name.bmp" -sample "${w}x${h}!" "$x11_tmp/$name-big.png"
  if [ "$whole" = full ]; then
    "$x11_convert" -size 1920x1080 xc:black "$x11_tmp/$name-big.png" -geometry "+$x+$y" -composite \
      "$x11_tmp/$name-expected.png"
    compare -metric AE "$x11_tmp/$name.png" "$x11_tmp/$name-expected.png" null: 2>&1 | cut -d' ' -f1
  else
    "$x11_convert" "$x11_tmp/$name.png" -crop "${w}x${h}+$x+$y" +repage "$x11_tmp/$name-crop.png"
    compare -metric AE "$x11_tmp/$name-crop.png" "$x11_tmp/$name-big.png" null: 2>&1 | cut -d' ' -f1
  fi
}

window_size() { xwininfo -name Cliffhop 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
window_at() { xwininfo -name Cliffhop 2>/dev/null | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'; }
game_window() { xdotool search --name '^Cliffhop$' | head -1; }
# A window manager gives a new window the focus; here the session does.
focus_game() { xdotool windowfocus --sync "$(game_window)" 2>/dev/null; sleep 0.3; }

expect_full_screen_picture() {   # NAME
  local n
  n=$(differing "$1" 4 320 60)
  [ "$n" = 0 ] || fail "$1: $n pixels of the full screen differ from the game's picture at 4x, centred on black"
}

expect_window_picture() {   # NAME: a 3x window where the window system put it
  local n size at
  size=$(window_size)
  [ "$size" = 960x720 ] || fail "$1: the window is $size, not 960x720"
  at=$(window_at)
  n=$(differing "$1" 3 ${at% *} ${at#* } window)
  [ "$n" = 0 ] || fail "$1: $n pixels of the window differ from the game's picture at 3x"
}

# key_to_picture EXPECT: in the main menu, how many presents pass from a key press to the first
# picture on the screen that shows it. The game is held right after a present; Down goes down
# while it stands; then it runs one present at a time, and at each the screen must be exactly the
# picture presented. The game reads the keys once a frame, before it steps and draws, and shows
# what it drew at the start of the next frame: a key that comes while a frame is being shown is
# read at the next frame and on the screen one frame later, at the second present. A runtime that
# showed a frame late would take a third. EXPECT checks a screenshot against its picture.
key_to_picture() {
  local expect=$1 n i moved=""
  game_dump_and_hold key0
  [ "$(state_of key0)" = 9 ] || { go_on; fail "key to picture: not in the main menu"; }
  $expect key0
  xdotool keydown Down
  for i in 1 2 3 4; do
    present_next "key$i"
    $expect "key$i"
    if [ "$(cursor_in "key$i")" != "$(cursor_in key0)" ]; then
      moved=$i
      break
    fi
  done
  xdotool keyup Down
  go_on
  key_tap Up                    # the cursor back on "Start Game"
  [ -n "$moved" ] || fail "key to picture: Down never showed on the screen"
  echo "key to picture: shown at present $moved after the key ($((moved - 1)) frame after the game read it)"
  [ "$moved" = 2 ] || fail "key to picture: shown at present $moved after the key, not at the second"
}

expect_playing() {   # NAME PAUSED
  [ "$(state_of "$1")" = 2 ] || fail "$1: screen state $(state_of "$1"), not playing"
  [ "$(paused_in "$1")" = "$2" ] || fail "$1: paused is $(paused_in "$1"), expected $2"
}

# --- full screen by default; a game through switches, pauses and focus ---
game_start "$build"
game_wait_window || fail "no window named Cliffhop"
for i in $(seq 1 60); do
  game_dump menu
  [ "$(state_of menu)" = 9 ] && break
  sleep 0.25
done
[ "$(state_of menu)" = 9 ] || fail "the main menu never showed"
expect_full_screen_picture menu
key_to_picture expect_full_screen_picture

key_tap x                     # "Start Game"
key_tap Down                  # "Arcade": three lives
key_tap x
sleep 0.3
xdotool keydown x; sleep 0.6; xdotool keyup x   # a short climb; the ship then rests on the bottom
sleep 0.5
game_dump play
expect_playing play 0
expect_full_screen_picture play

xdotool key alt+Return
sleep 1
focus_game
game_dump window
expect_playing window 0
expect_window_picture window

xdotool key alt+Return
sleep 1
game_dump back
expect_playing back 0
expect_full_screen_picture back

key_tap Escape
sleep 0.3
game_dump escape
expect_playing escape 1
expect_full_screen_picture escape
key_tap Escape
sleep 0.3
game_dump resumed
expect_playing resumed 0

xdotool key F11
sleep 1.2
focus_game
xdotool keydown x; sleep 0.3; xdotool keyup x
xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"   # another window takes the focus
sleep 0.5
game_dump unfocused
expect_playing unfocused 1
focus_game
key_tap space
sleep 0.3
game_dump refocused
expect_playing refocused 0

xdotool windowunmap "$(game_window)"   # minimised
sleep 0.5
xdotool windowmap "$(game_window)"
sleep 0.3
focus_game
game_dump minimised
expect_playing minimised 1
expect_window_picture minimised
key_tap space
sleep 0.3

xdotool key F11
sleep 1
# Ended as a closed terminal ends it: the game in play is kept (Quit in the pause menu would not keep it).
kill -HUP "$game_pid"
game_wait_exit 20 || fail "the game did not end after a hang-up"
[ "$game_status" = 0 ] || fail "exit status $game_status"
[ -e "$game_dir/display.cfg" ] && fail "display.cfg written though the display ended as it began"
(cd "$game_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/cliffhop-replay" verify replay0) ||
  fail "the game recorded across switches and pauses does not verify"

# --- a window chosen on the command line lasts ---
game_start "$build" --window --scale 3
game_wait_window || fail "no window for --window --scale 3"
sleep 1
focus_game
game_dump window3
expect_window_picture window3
for i in $(seq 1 60); do
  game_dump window3menu
  [ "$(state_of window3menu)" = 9 ] && break
  sleep 0.25
done
key_to_picture expect_window_picture
game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
[ "$game_status" = 0 ] || fail "exit status $game_status"
grep -qx "mode=window" "$game_dir/display.cfg" && grep -qx "scale=3" "$game_dir/display.cfg" ||
  fail "display.cfg does not keep the window: $(cat "$game_dir/display.cfg" 2>/dev/null)"

game_start "$build"
game_wait_window || fail "no window on the second start"
sleep 1
[ "$(window_size)" = 960x720 ] || fail "the kept window opened at $(window_size)"
game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"

game_start "$build" --fullscreen
game_wait_window || fail "no window for --fullscreen"
sleep 1
game_dump fullagain
expect_full_screen_picture fullagain
game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
grep -qx "mode=fullscreen" "$game_dir/display.cfg" || fail "--fullscreen was not kept"

echo "PASS: 4x full screen and 3x window pixel for pixel, key to picture in one frame, switches, pauses and focus, a verified replay, display.cfg"
