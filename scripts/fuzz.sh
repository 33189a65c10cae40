#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) in build-fuzz and
# runs each over its seed corpus for SECONDS (default 600), then prints the executions and findings.
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]]
#   FUZZ_JOBS=N    targets run N at a time (default 1)
#   FUZZ_TIMEOUT=S an input running longer than S seconds is a finding (default 1)
#   FUZZ_RUNS=N    a target also stops after N executions
#   FUZZ_WORK=DIR  where the findings, new inputs and logs go (default build-fuzz/fuzz/work)
# Findings (crashes, leaks, hangs, sanitizer reports) are kept in FUZZ_WORK/TARGET/artifacts/;
# the status is non-zero when there is any. New inputs the fuzzer finds are kept in .../corpus/ and
# reused by the next run. The run is niced: the machine is shared.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
all_targets=(replay settings level_script musicdir high_scores bmp display_config keys link bmp_bytes)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
jobs=${FUZZ_JOBS:-1}
timeout=${FUZZ_TIMEOUT:-1}
runs=()
[ -n "${FUZZ_RUNS:-}" ] && runs=(-runs="$FUZZ_RUNS")
# The targets work in a folder of their own below TMPDIR and sync what the game saves: in memory
# when the machine has a place for it.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

build="$top/build-fuzz"
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIFFHOP_FUZZ=ON >/dev/null
nice cmake --build "$build" -j 2 >/dev/null

work_root=${FUZZ_WORK:-$build/fuzz/work}

run_target() {
  local t=$1 work="$work_root/$1" dict=()
  mkdir -p "$work/corpus" "$work/artifacts"
  [ -f "$top/fuzz/dict/$t.dict" ] && dict=(-dict="$top/fuzz/dict/$t.dict")
  # New inputs go to the first folder; the committed seeds are only read. A smaller quarantine
  # (still catching use after free) keeps the allocator from faulting in fresh pages all the time.
  ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=8} nice -n 10 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
    -print_final_stats=1 "${runs[@]}" "${dict[@]}" -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$top/fuzz/corpus/$t" >"$work/log" 2>&1 || true
}

running=0
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "no fuzz target $t (targets: ${all_targets[*]})" >&2; exit 2; }
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-14s %12s %10s %8s  %s\n' target executions "exec/s" findings "corpus"
for t in "${targets[@]}"; do
  work="$work_root/$t"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -1)
  findings=$(find "$work/artifacts" -type f | wc -l)
  corpus=$(find "$work/corpus" "$top/fuzz/corpus/$t" -type f | wc -l)
  printf '%-14s %12s %10s %8s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "$findings" "$corpus inputs"
  if [ "$findings" -ne 0 ] || [ -z "$execs" ]; then
    status=1
    echo "--- $t: the end of $work/log"
    tail -40 "$work/log"
    find "$work/artifacts" -type f | sed 's/^/finding: /'
  fi
done
exit $status
