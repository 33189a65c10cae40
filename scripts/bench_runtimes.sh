#!/usr/bin/env bash
# Benchmark (not a test): the CPU of the game in live play on each SDL 1.2 runtime, side by side in
# one run, with the same binaries: the classic library and the SDL 1.2-on-SDL 2 layer (Debian's
# libsdl1.2-compat, chosen through the library path). For each runtime and each display, a fresh
# 1920 x 1080 x 24 Xvfb, an Arcade game with the thrust held (exhaust, erosion and scrolling all the
# while), and the CPU of every thread of the game over SECONDS, in % of one core. Target: under 5 %
# on both, the layer within 1.5 times the classic library.
#
#   scripts/bench_runtimes.sh [BUILD_DIR [SECONDS [ROUNDS]]]
#
# COMPAT_DIR=DIR names the folder holding the layer's libSDL-1.2.so.0 (found from the package by
# default). ROUNDS (default 1) repeats every measure and prints each.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-10}
rounds=${3:-1}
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

# play LIBDIR ARG...: % of one core the game uses in live play (LIBDIR empty: the system's SDL).
play() {
  local libdir=$1
  shift
  x11_start 90 1920x1080x24 >/dev/null
  LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" game_start "$build" "$@"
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

runtimes=("")
[ -n "$compat_dir" ] && runtimes+=("$compat_dir")
printf '%-30s %-16s %s\n' "SDL 1.2 runtime" "full screen 4x" "window 3x"
for libdir in "${runtimes[@]}"; do
  name=$(LD_LIBRARY_PATH="$libdir" "$build/cliffhop" --version | sed -n 's/^runs on //p')
  for round in $(seq 1 "$rounds"); do
    full=$(play "$libdir" --fullscreen)
    window=$(play "$libdir" --window --scale 3)
    printf '%-30s %-16s %s\n' "$name" "$full" "$window"
  done
done
[ -n "$compat_dir" ] || echo "(no SDL 1.2-on-SDL 2 layer found: install libsdl1.2-compat, or set COMPAT_DIR)"
