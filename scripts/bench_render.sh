#!/usr/bin/env bash
# Benchmark of cliffhop-replay render: frames per second for each format, on a replay made here.
#
#   scripts/bench_render.sh [BUILD_DIR [FORMAT:SCALE...]]     default: mkv:1 mkv:3 webm:3 mp4:3 gif:1
#
# The replay is 25 seconds of Arcade play hovering on short bursts of thrust, so the screen is full
# of exhaust and debris: a busy picture for the encoders. Each render runs once; besides the wall
# clock it reports the processor time, which says more on a machine shared with other work.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
shift $(( $# < 1 ? $# : 1 ))
runs=("$@")
[ ${#runs[@]} -eq 0 ] && runs=(mkv:1 mkv:3 webm:3 mp4:3 gif:1)
tool="$build/cliffhop-replay"
[ -x "$tool" ] || { echo "no replay tool at $tool (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in "$build"/game/*; do
  ln -s "$entry" "$work/$(basename "$entry")"
done
cd "$work"

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
{
  le32 1; le32 12345; le32 0; le32 0; printf 'BENCHING'
  le32 2; le32 0; le32 0; le32 2621; le32 0; le32 3276; le32 0
  for i in $(seq 500); do printf '\x06\x01\x0a\x00'; done   # 6 frames of thrust, 10 without
} > hover

printf '%-6s %5s %7s %8s %8s %9s %9s\n' format scale frames "wall s" "fps" "cpu s" "fps/cpu"
for run in "${runs[@]}"; do
  format=${run%%:*}
  scale=${run##*:}
  TIMEFORMAT='%U %S'
  cpu=$( { time "$tool" render hover "clip.$format" --scale "$scale" >summary.txt; } 2>&1 | tail -1)
  frames=$(sed -n 's/.*, \([0-9]*\) frames (.*/\1/p' summary.txt)
  wall=$(sed -n 's/.*; \([0-9.]*\) s, .*/\1/p' summary.txt)
  cpu_s=$(echo "$cpu" | awk '{print $1 + $2}')
  size=$(stat -c %s "clip.$format")
  awk -v f="$format" -v s="$scale" -v n="$frames" -v w="$wall" -v c="$cpu_s" -v b="$size" 'BEGIN {
    printf "%-6s %5s %7d %8.2f %8.0f %9.2f %9.0f   %.1f MB\n", f, s, n, w, n / w, c, n / c, b / 1e6 }'
done
