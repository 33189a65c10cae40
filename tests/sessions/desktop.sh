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
  keep_session_pictures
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

# The game's own 320 x 240 picture of a frame (NAME.bmp, its state in NAME.txt) and a screenshot of
# that same frame (NAME.png), taken while the game stands at it.
keep_held() {
  shot "$x11_tmp/$1.png"
  cp "$x11_dump" "$x11_tmp/$1.bmp"
  cp "$x11_dump.txt" "$x11_tmp/$1.txt"
}
dump() {   # dump NAME: the frame kept, and the game goes on
  game_hold || fail "the game did not stop for the picture $1"
  keep_held "$1"
  game_go_on
}
dump_and_hold() {   # the same, but the game is left standing (continue with present_next or go_on)
  game_hold || fail "the game did not stop for the picture $1"
  keep_held "$1"
}

# present_next NAME: lets a held game run to its next present only, and holds it there again.
present_next() {
  rm -f "$x11_dump" "$x11_dump.txt"
  kill -USR1 "$game_pid"          # waits, pending, until the game goes on
  kill -CONT "$game_pid"
  wait_until 20 game_held || fail "the game did not stop at the present $1"
  keep_held "$1"
}

go_on() { game_go_on; }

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
window_is() { [ "$(window_size)" = "$1" ]; }
game_window() { xdotool search --name '^Cliffhop$' | head -1; }
# A window manager gives a new window the focus; here the session does, and the game reads it.
focus_game() { game_focus; game_frames 3; }
# Keys the game takes as events (Alt+Enter, F11) reach its queue before the session goes on.
send_key() { xdotool key "$1" getmouselocation >/dev/null; }

# The screen of a held frame, full screen: the game's picture at 4x, centred on black, pixel for
# pixel (x11_differing: how many differ).
full_screen_shows() {
  x11_differing=$(differing "$1" 4 320 60)
  [ "$x11_differing" = 0 ]
}
# The same in a 3x window where the window system put it.
window_shows() {
  local at
  x11_differing="a window of $(window_size), not 960x720"
  window_is 960x720 || return 1
  at=$(window_at)
  x11_differing=$(differing "$1" 3 ${at% *} ${at#* } window)
  [ "$x11_differing" = 0 ]
}

# expect_full_screen_picture NAME, expect_window_picture NAME: frames are looked at until one is on
# the screen exactly as the game presented it (a switch of display takes the window system a few
# frames), at most 20 s.
expect_picture() {   # expect_picture CHECK NAME WHAT
  local limit=$(( $(x11_now_ms) + 20000 ))
  while :; do
    dump "$2"
    $1 "$2" && return 0
    [ "$(x11_now_ms)" -lt "$limit" ] ||
      fail "$2: $x11_differing pixels of the screen differ from $3 (the game's window: $(window_size) at $(window_at); the game shows $(state_of "$2"))"
    sleep 0.1
  done
}
expect_full_screen_picture() { expect_picture full_screen_shows "$1" "the game's picture at 4x, centred on black"; }
expect_window_picture() { expect_picture window_shows "$1" "the game's picture at 3x in its window"; }
# The same of the frame held now, at once: the check of key_to_picture.
full_screen_now() { full_screen_shows "$1" || { go_on; fail "$1: $x11_differing pixels of the full screen differ from the picture presented"; }; }
window_now() { window_shows "$1" || { go_on; fail "$1: $x11_differing pixels of the window differ from the picture presented"; }; }

# key_to_picture EXPECT: in the main menu, how many presents pass from a key press to the first
# picture on the screen that shows it. The game is held right after a present; Down goes down
# while it stands (and is in the game's queue before it goes on); then it runs one present at a
# time, and at each the screen must be exactly the picture presented. The game reads the keys once
# a frame, before it steps and draws, and shows what it drew at the start of the next frame: a key
# that comes while a frame is being shown is read at the next frame and on the screen one frame
# later, at the second present. A runtime that showed a frame late would take a third. EXPECT
# checks a screenshot against its picture.
key_to_picture() {
  local expect=$1 n i moved=""
  dump_and_hold key0
  [ "$(state_of key0)" = 9 ] || { go_on; fail "key to picture: not in the main menu"; }
  $expect key0
  xdotool keydown Down getmouselocation >/dev/null
  for i in 1 2 3 4; do
    present_next "key$i"
    $expect "key$i"
    if [ "$(cursor_in "key$i")" != "$(cursor_in key0)" ]; then
      moved=$i
      break
    fi
  done
  xdotool keyup Down getmouselocation >/dev/null
  go_on
  game_frames 3
  key_tap Up                    # the cursor back on "Start Game"
  [ -n "$moved" ] || fail "key to picture: Down never showed on the screen"
  echo "key to picture: shown at present $moved after the key ($((moved - 1)) frame after the game read it)"
  [ "$moved" = 2 ] || fail "key to picture: shown at present $moved after the key, not at the second"
}

expect_playing() {   # expect_playing NAME PAUSED: frames are looked at until the game shows it (20 s)
  wait_for_state 20 2 "$2" || fail "$1: the game shows $x11_seen, not play with paused $2"
}

# --- full screen by default; a game through switches, pauses and focus ---
game_start "$build"
game_wait_window || fail "no window named Cliffhop"
wait_for_state 30 9 || fail "the main menu never showed: the game shows $x11_seen"
expect_full_screen_picture menu
key_to_picture full_screen_now

key_tap x                     # "Start Game"
key_tap Down                  # "Arcade": three lives
key_tap x
expect_playing started 0
# A short climb, well below the band that scrolls the landscape; the ship then rests on the bottom.
hold_key_until x shipY -le 150 || fail "x did not lift the ship: $x11_seen"
game_frames 20
expect_playing play 0
expect_full_screen_picture play

send_key alt+Return
wait_until 20 window_is 960x720 || fail "Alt+Enter: the window is $(window_size), not 960x720"
focus_game
expect_playing window 0
expect_window_picture window

send_key alt+Return
expect_full_screen_picture back
expect_playing back 0

key_tap Escape
expect_playing escape 1
expect_full_screen_picture escape
key_tap Escape
expect_playing resumed 0

send_key F11
wait_until 20 window_is 960x720 || fail "F11: the window is $(window_size), not 960x720"
focus_game
hold_key_until x shipY -le 175 || fail "x did not lift the ship: $x11_seen"
xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"   # another window takes the focus
expect_playing unfocused 1
focus_game
key_tap space
expect_playing refocused 0

xdotool windowunmap --sync "$(game_window)"   # minimised
expect_playing minimised 1
xdotool windowmap --sync "$(game_window)"
focus_game
expect_playing minimised 1
expect_window_picture minimised
key_tap space
expect_playing again 0

send_key F11
expect_full_screen_picture last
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
focus_game
expect_window_picture window3
wait_for_state 30 9 || fail "the main menu never showed in the window: the game shows $x11_seen"
key_to_picture window_now
game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
[ "$game_status" = 0 ] || fail "exit status $game_status"
grep -qx "mode=window" "$game_dir/display.cfg" && grep -qx "scale=3" "$game_dir/display.cfg" ||
  fail "display.cfg does not keep the window: $(cat "$game_dir/display.cfg" 2>/dev/null)"

game_start "$build"
game_wait_window || fail "no window on the second start"
wait_until 20 window_is 960x720 || fail "the kept window opened at $(window_size)"
game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"

game_start "$build" --fullscreen
game_wait_window || fail "no window for --fullscreen"
expect_full_screen_picture fullagain
game_quit
game_wait_exit 20 || fail "the game did not end after the quit request"
grep -qx "mode=fullscreen" "$game_dir/display.cfg" || fail "--fullscreen was not kept"

echo "PASS: 4x full screen and 3x window pixel for pixel, key to picture in one frame, switches, pauses and focus, a verified replay, display.cfg"
