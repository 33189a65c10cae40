#!/usr/bin/env bash
# Benchmark (not a test): the CPU the game uses while it idles in the title and the main menu.
# Runs build/cliffhop under a private Xvfb for about 10 s and reads the process's user and system
# time from /proc/PID/stat. Target: under 5 % of one core.
#   scripts/idle_cpu.sh [BUILD_DIR [SECONDS]]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
seconds=${2:-10}
. "$top/tests/sessions/lib/x11.sh"

cpu_ticks() {   # user + system time of the game so far, in clock ticks
  # the command name in field 2 may hold blanks: count fields after its closing parenthesis
  sed 's/^.*) //' "/proc/$game_pid/stat" | awk '{print $12 + $13}'
}

x11_start 90
game_start "$build"
game_wait_window
sleep 0.5                       # past the start-up
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"                # the title for about 3 s, then the main menu
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)
hz=$(getconf CLK_TCK)
awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) 'BEGIN {
  wall = ns / 1e9; cpu = t / hz; pct = 100 * cpu / wall
  printf "cliffhop idle in title and menu: %.1f %% of one core (%.2f s CPU in %.1f s); target under 5 %%\n", pct, cpu, wall
}'
game_quit
game_wait_exit 20 || true
