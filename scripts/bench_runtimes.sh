#!/usr/bin/env bash
# Benchmark (not a test): the CPU of the game in live play on each desktop runtime, side by side in
# one run: the SDL 2 game, and the SDL 1.2 game on the classic library and on the SDL 1.2-on-SDL 2
# layer (Debian's libsdl1.2-compat, chosen through the library path). For each runtime and each
# display, a fresh 1920 x 1080 x 24 Xvfb, an Arcade game with the thrust held (exhaust, erosion and
# scrolling all the while), and the CPU of every thread of the game over SECONDS, in % of one core.
# Aim: the SDL 2 game at or below the classic library's.
#
#   scripts/bench_runtimes.sh [SDL2_BUILD_DIR [SDL12_BUILD_DIR [SECONDS [ROUNDS]]]]
#
# The builds default to build/ and build-sdl12/ (./play and ./play --sdl12 make them). COMPAT_DIR=DIR
# names the folder holding the layer's libSDL-1.2.so.0 (found from the package by default). ROUNDS
# (default 1) repeats every measure and prints each. Xvfb has no graphics card, so the SDL 2 game
# scales into the window's image there; a second SDL 2 row names OpenGL (SDL_RENDER_DRIVER=opengl),
# as a graphics card would draw, which Mesa then draws on the processor.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sdl2_build=$(cd "${1:-$top/build}" && pwd)
sdl12_build=$(cd "${2:-$top/build-sdl12}" && pwd)
seconds=${3:-10}
rounds=${4:-1}
. "$top/tests/sessions/lib/x11.sh"

compat_dir=${COMPAT_DIR:-}
if [ -z "$compat_dir" ]; then
  lib=$(dpkg -L libsdl1.2-compat 2>/dev/null | grep '/libSDL-1.2.so.0$' | head -1 || true)
  [ -n "$lib" ] && compat_dir=$(dirname "$lib")
fi

cpu_ns() {   # the CPU time of every thread of a process so far, from the scheduler, in ns
  local t n rest sum=0
  for t in /proc/"$1"/task/*/schedstat; do
    read -r n rest <"$t" 2>/dev/null || continue
    sum=$((sum + n))
  done
  echo "$sum"
}

# play BUILD LIBDIR ENV ARG...: % of one core the game uses in live play (LIBDIR empty: the
# system's SDL; ENV: NAME=VALUE settings for the game, or -).
play() {
  local build=$1 libdir=$2 env=$3
  shift 3
  x11_start 90 1920x1080x24 >/dev/null
  # The game's own settings for this run only: the game started takes them with it.
  [ "$env" = - ] || export "${env?}"
  LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" game_start "$build" "$@"
  [ "$env" = - ] || unset "${env%%=*}"
  game_wait_window
  sleep 4.5                     # the title, then the main menu
  key_tap x                     # "Start Game"
  key_tap Down                  # "Arcade"
  key_tap x
  xdotool keydown x
  sleep 1
  local c0 t0 c1 t1
  c0=$(cpu_ns "$game_pid")
  t0=$(date +%s%N)
  sleep "$seconds"
  c1=$(cpu_ns "$game_pid")
  t1=$(date +%s%N)
  xdotool keyup x
  game_quit
  game_wait_exit 20 || true
  x11_cleanup
  awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.1f %%", 100 * c / t }'
}

# Each row: a name, the build, the library folder (or empty), the game's extra environment (or -).
rows=()
row() { rows+=("$1|$2|$3|$4"); }
row "$("$sdl2_build/cliffhop" --version | sed -n 's/^runs on //p')" "$sdl2_build" "" -
row "$("$sdl2_build/cliffhop" --version | sed -n 's/^runs on //p'), OpenGL on the processor" "$sdl2_build" "" \
  SDL_RENDER_DRIVER=opengl
row "$("$sdl12_build/cliffhop" --version | sed -n 's/^runs on //p')" "$sdl12_build" "" -
if [ -n "$compat_dir" ]; then
  row "$(LD_LIBRARY_PATH="$compat_dir" "$sdl12_build/cliffhop" --version | sed -n 's/^runs on //p')" \
    "$sdl12_build" "$compat_dir" -
fi

printf '%-40s %-16s %s\n' "runtime" "full screen 4x" "window 3x"
for round in $(seq 1 "$rounds"); do
  for r in "${rows[@]}"; do
    IFS='|' read -r name build libdir env <<<"$r"
    full=$(play "$build" "$libdir" "$env" --fullscreen)
    window=$(play "$build" "$libdir" "$env" --window --scale 3)
    printf '%-40s %-16s %s\n' "$name" "$full" "$window"
  done
done
[ -n "$compat_dir" ] || echo "(no SDL 1.2-on-SDL 2 layer found: install libsdl1.2-compat, or set COMPAT_DIR)"
