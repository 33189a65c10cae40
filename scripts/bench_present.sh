#!/usr/bin/env bash
# Benchmark (not a test) of the presenter on a 1920 x 1080 desktop:
#   1. the scaling alone, into memory, at the scales a desktop asks for;
#   2. one whole present on a 1920 x 1080 x 24 Xvfb in full screen (4x), the copy to X included;
#   3. the CPU of the real game playing full screen at 1920 x 1080, in % of one core (target: under
#      5 %), and that of the X server, which on a real desktop is the compositor's share.
#
#   scripts/bench_present.sh [BUILD_DIR [SECONDS]]
#
# SDL_LIBRARY_DIR=DIR runs the game and the bench against another SDL 1.2 runtime, for instance the
# SDL-1.2-on-SDL-2 compatibility library unpacked from its .deb (DIR holds libSDL-1.2.so.0):
#   dpkg-deb -x libsdl1.2-compat_*.deb /tmp/compat
#   SDL_LIBRARY_DIR=/tmp/compat/usr/lib/x86_64-linux-gnu/sdl12-compat scripts/bench_present.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-10}
. "$top/tests/sessions/lib/x11.sh"

if [ -n "${SDL_LIBRARY_DIR:-}" ]; then
  export LD_LIBRARY_PATH="$SDL_LIBRARY_DIR${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  echo "SDL 1.2 runtime: $SDL_LIBRARY_DIR"
else
  echo "SDL 1.2 runtime: the system's"
fi

echo "== 1. scaling alone"
"$build/cliffhop-bench-present" --frames 1000

x11_start 90 1920x1080x24
xvfb_pid=${x11_pids[0]}
echo "== 2. whole present on a 1920 x 1080 x 24 Xvfb"
SDL_VIDEODRIVER=x11 "$build/cliffhop-bench-present" --display --frames 400

ticks_of() {   # user + system time of a process so far, in clock ticks
  # the command name in field 2 may hold blanks: count fields after its closing parenthesis
  sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

echo "== 3. the game in play, full screen at 1920 x 1080, for $seconds s"
game_start "$build"
game_wait_window
sleep 4.5                     # the title, then the main menu
key_tap x                     # "Start Game"
key_tap Down                  # "Arcade"
key_tap x
xdotool keydown x             # thrust: exhaust, erosion and scrolling all the while
sleep 0.5
game_start_ticks=$(ticks_of "$game_pid")
xvfb_start_ticks=$(ticks_of "$xvfb_pid")
start_ns=$(date +%s%N)
sleep "$seconds"
game_end_ticks=$(ticks_of "$game_pid")
xvfb_end_ticks=$(ticks_of "$xvfb_pid")
end_ns=$(date +%s%N)
xdotool keyup x
hz=$(getconf CLK_TCK)
awk -v g=$((game_end_ticks - game_start_ticks)) -v x=$((xvfb_end_ticks - xvfb_start_ticks)) -v hz="$hz" \
    -v ns=$((end_ns - start_ns)) 'BEGIN {
  wall = ns / 1e9
  printf "cliffhop in play: %.1f %% of one core (%.2f s CPU in %.1f s); target under 5 %%\n", 100 * g / hz / wall, g / hz, wall
  printf "X server (Xvfb) meanwhile: %.1f %% of one core\n", 100 * x / hz / wall
}'
game_quit
game_wait_exit 20 || true
