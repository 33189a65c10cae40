#!/usr/bin/env bash
# Session: the SDL 2 game shows what the SDL 1.2 game shows, pixel for pixel, full screen on a
# 1920 x 1080 desktop (4x) and in a 3x window. Both play the same shipped climb, each is stood at
# its first and its last frame (the replay's looks come from the replay, so a frame is the same
# whoever shows it), and the screenshots are compared whole. The SDL 2 game is shown both ways it
# presents: into the window's image and through a renderer.
# Usage: bash same_pictures.sh SDL2_BUILD_DIR SDL12_BUILD_DIR
set -u
sdl2=$(cd "${1:?usage: same_pictures.sh SDL2_BUILD_DIR SDL12_BUILD_DIR}" && pwd)
sdl12=$(cd "${2:?usage: same_pictures.sh SDL2_BUILD_DIR SDL12_BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/x11.sh"

fail() {
  echo "FAIL: $*"
  [ -n "${CLIFFHOP_SESSION_SHOTS:-}" ] && cp "$x11_tmp"/*.png "$CLIFFHOP_SESSION_SHOTS"/ 2>/dev/null
  [ -n "$x11_tmp" ] && { echo "--- stdout:"; head -30 "$x11_tmp/stdout"; echo "--- stderr:"; head -20 "$x11_tmp/stderr"; } 2>/dev/null
  exit 1
}

"$sdl2/cliffhop" --version | grep -q "runs on SDL 2" || fail "$sdl2 is no SDL 2 build"
"$sdl12/cliffhop" --version | grep -q "runs on SDL 1.2" || fail "$sdl12 is no SDL 1.2 build"

x11_start 90 1920x1080x24 || fail "cannot start Xvfb"

# settled NAME: game_dump until two pictures 20 frames apart are the same: the bar that
# shows the frame after a seek has faded (the frames it takes are the game's, not the clock's).
settled() {
  local i
  game_dump "$1"
  for i in $(seq 1 30); do
    cp "$x11_tmp/$1.bmp" "$x11_tmp/$1-before.bmp"
    game_frames 20
    game_dump "$1"
    cmp -s "$x11_tmp/$1.bmp" "$x11_tmp/$1-before.bmp" && return 0
  done
  fail "$1: the picture never stood still"
}

window_at() { xwininfo -name Cliffhop 2>/dev/null | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x "+" y}'; }

# pictures BUILD TAG ARG...: the climb paused at its first frame and at its last (Home and End go
# there however late the keys come), each shown by the game started with the arguments; a window
# is cut from the screenshot.
pictures() {
  local build=$1 tag=$2 at f
  shift 2
  game_start "$build" "$@" "$build/game/demos/arcade.replay"
  game_wait_window || fail "$tag: no window named Cliffhop"
  game_dump "$tag-running"    # the replay is under way: a key now is seen
  xdotool windowfocus --sync "$(xdotool search --name '^Cliffhop$' | head -1)" 2>/dev/null
  key_tap p                     # paused, wherever the climb had got to
  key_tap Home
  settled "$tag-first"
  key_tap End
  settled "$tag-last"
  at=$(window_at)
  game_quit
  game_wait_exit 20 || fail "$tag: the game did not end after the quit request"
  if [ "$tag" != "${tag%window}" ]; then
    for f in first last; do
      "$x11_convert" "$x11_tmp/$tag-$f.png" -crop "960x720+$at" +repage "$x11_tmp/$tag-$f.png"
    done
  fi
}

differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# The SDL 2 game twice: as it presents here, where no graphics card draws (into the window's image),
# and through the renderer the player may name, OpenGL (drawn by the processor here, as a card would).
for display in full window; do
  if [ "$display" = full ]; then args=(--fullscreen); else args=(--window --scale 3); fi
  pictures "$sdl12" "sdl12-$display" "${args[@]}"
  pictures "$sdl2" "sdl2-$display" "${args[@]}"
  export SDL_RENDER_DRIVER=opengl
  pictures "$sdl2" "sdl2gl-$display" "${args[@]}"
  unset SDL_RENDER_DRIVER
  for game in sdl2 sdl2gl; do
    for f in first last; do
      cmp -s "$x11_tmp/sdl12-$display-$f.bmp" "$x11_tmp/$game-$display-$f.bmp" ||
        fail "$display, $f frame: $game drew another picture than SDL 1.2"
      n=$(differing "$x11_tmp/sdl12-$display-$f.png" "$x11_tmp/$game-$display-$f.png")
      [ "$n" = 0 ] || fail "$display, $f frame: $n pixels of the screen differ between SDL 1.2 and $game"
      echo "$display, $f frame, $game: the same $(identify -format '%wx%h' "$x11_tmp/$game-$display-$f.png") pixels as SDL 1.2's"
    done
  done
done
echo "PASS: the SDL 2 game's screen is the SDL 1.2 game's, full screen at 4x and in a 3x window, with and without a renderer"
