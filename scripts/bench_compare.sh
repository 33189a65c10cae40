#!/usr/bin/env bash
# Benchmark (not a test): an earlier commit against the working tree, side by side in one run.
#   scripts/bench_compare.sh [BASE [ROUNDS]]
# BASE (default main) is built from `git archive` into a temporary folder with this tree's replay
# tool (tools/replay) in place of its own, so both builds are timed by the same tool. The working
# tree is built in build/. The replays are the screen guard's long games (every mode and skill),
# recorded by this tree's tests. Then, taking turns so that a busy machine weighs on both alike:
#   - cliffhop-replay bench over all the replays, ROUNDS times each (3): median and slowest game
#     frame, time and heap allocations by screen state; the median over the rounds and the ratio
#   - scripts/bench_session.sh: start to first picture, idle CPU in the title, the menu and paused,
#     peak memory
# Instruction counts (valgrind) repeat better than times on a shared machine: with
# CALLGRIND=1 each build also runs one pass of one replay under callgrind and shows the
# instructions of run_frame a frame.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
base=${1:-main}
rounds=${2:-3}
jobs=2
work=$(mktemp -d /tmp/cliffhop-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== building $base (in $work/base) and the working tree (in build/)"
mkdir -p "$work/base"
git -C "$top" archive "$base" | tar -x -C "$work/base"
rm -rf "$work/base/tools/replay"
cp -r "$top/tools/replay" "$work/base/tools/replay"
cmake -S "$work/base" -B "$work/base/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/base/build" -j "$jobs" --target cliffhop cliffhop-replay game_data >/dev/null
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j "$jobs" --target cliffhop cliffhop-replay cliffhop_tests game_data >/dev/null

echo "== recording the replays"
mkdir -p "$work/replays"
(cd "$top/build" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CLIFFHOP_SCREEN_GUARD_REPLAYS="$work/replays" \
  ./tests/cliffhop_tests --gtest_filter='*ScreenGuardGame*' >/dev/null)
replays=("$work"/replays/*.rep)
echo "${#replays[@]} replays"

bench() {   # bench BUILD_DIR OUT: one run of the frame benchmark
  (cd "$1/game" && ../cliffhop-replay bench "${replays[@]}" --passes 3) >"$2"
}

echo "== frames: cliffhop-replay bench, $rounds rounds, taking turns"
for r in $(seq 1 "$rounds"); do
  bench "$work/base/build" "$work/base.$r"
  bench "$top/build" "$work/new.$r"
done
# game_line FILE: median and slowest game frame of one round
game_line() { sed -n 's/^game frames (playing and ship lost): median \([0-9.]*\) ms, slowest \([0-9.]*\) ms$/\1 \2/p' "$1"; }
median_of() { sort -n | awk '{v[NR] = $1} END { printf "%.4f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for which in base new; do
  for r in $(seq 1 "$rounds"); do game_line "$work/$which.$r"; done >"$work/$which.game"
done
for column in 1 2; do
  name=$([ "$column" = 1 ] && echo "median game frame" || echo "slowest game frame")
  b=$(awk -v c=$column '{print $c}' "$work/base.game" | median_of)
  n=$(awk -v c=$column '{print $c}' "$work/new.game" | median_of)
  awk -v name="$name" -v b="$b" -v n="$n" 'BEGIN { printf "%-20s %s %.4f ms   now %.4f ms   ratio %.2f\n", name ":", "before", b, n, n / b }'
done
echo
echo "-- before ($base), last round:"
sed -n '/^  state/,/^slowest frames/p' "$work/base.$rounds" | sed '$d'
echo "-- now, last round:"
sed -n '/^  state/,/^slowest frames/p' "$work/new.$rounds" | sed '$d'

if [ "${CALLGRIND:-0}" = 1 ]; then
  echo
  echo "== instructions (callgrind, one pass of ${replays[0]##*/})"
  for which in base new; do
    dir=$([ "$which" = base ] && echo "$work/base/build" || echo "$top/build")
    # Valgrind may not know every instruction the tool's libraries use (its FFmpeg, for one).
    if ! (cd "$dir/game" && valgrind --tool=callgrind --callgrind-out-file="$work/$which.cg" \
      ../cliffhop-replay bench "${replays[0]}" --passes 1 >"$work/$which.cgout" 2>"$work/$which.cgerr"); then
      echo "$which: callgrind could not run the tool: $(grep -m1 'unhandled instruction' "$work/$which.cgerr" || true)"
      continue
    fi
    frames=$(sed -n 's/^.* replays\?, \([0-9]*\) frames a pass.*$/\1/p' "$work/$which.cgout")
    callgrind_annotate --inclusive=yes "$work/$which.cg" 2>/dev/null |
      awk -v f="$frames" -v w="$which" '/run_frame\(\)/ { gsub(",", "", $1); printf "%-6s run_frame: %.0f instructions a frame (%d frames)\n", w, $1 / f, f; exit }'
  done
fi

echo
echo "== the real game under Xvfb (scripts/bench_session.sh), taking turns"
"$top/scripts/bench_session.sh" "$work/base/build" 5 >"$work/base.session"
"$top/scripts/bench_session.sh" "$top/build" 5 >"$work/new.session"
paste -d'|' "$work/base.session" "$work/new.session" |
  awk -F'|' '{ split($1, a, ": "); split($2, b, ": "); printf "%-22s before %-44s now %s\n", a[1] ":", a[2], b[2] }'
