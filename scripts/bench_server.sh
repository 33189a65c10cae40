#!/usr/bin/env bash
# The world table server under load, on 127.0.0.1, measured (the numbers are reported, not judged):
#   1. 2,000 games sent by 50 clients at once to a server that only stores them (--workers 0):
#      submissions answered a second, and the answer time's median and 99th percentile;
#   2. the same table opened by a server with 2 workers: games verified a second;
#   3. the table made 10,000 verified games big: GET /api/tables answer times from 4 clients.
# Usage: scripts/bench_server.sh [GAMES] [CLIENTS]   (SQLite; BENCH_DATABASE=postgresql://... for
# PostgreSQL in steps 1 and 2)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
cliffhop_install "${cliffhop_packages[@]}"
games=${1:-2000}
clients=${2:-50}
build="$top/build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target cliffhop-server cliffhop-sample-games cliffhop-server-load game_data -j "$(nproc)" >/dev/null

work=$(mktemp -d /tmp/cliffhop-bench-server-XXXXXX)
server_pid=""
stop_server() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" || true; server_pid=""; }
trap 'stop_server; rm -rf "$work"' EXIT
# The games are flown once and kept beside the build.
sample="$build/bench-server-games/$games"
if [ ! -f "$sample/.done" ]; then
  echo "Flying $games games..."
  "$build/cliffhop-sample-games" "$build/game" "$sample" "$games"
  touch "$sample/.done"
fi
database=${BENCH_DATABASE:-$work/world.sqlite}

# Starts the server on a free port with the options given; $port is where it listens.
run_server() {
  : >"$work/server.log"
  "$build/cliffhop-server" --listen 127.0.0.1:0 --database "$database" --data "$build/game" \
    --trust-proxy 127.0.0.1 --submit-limit 0 --request-limit 0 "$@" 2>"$work/server.log" &
  server_pid=$!
  port=""
  for _ in $(seq 1 600); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/server.log")
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the server did not start: $(cat "$work/server.log")" >&2
  exit 1
}

echo "== $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg); $games games, $clients clients; table: ${BENCH_DATABASE:+PostgreSQL}${BENCH_DATABASE:-SQLite}"
run_server --workers 0
"$build/cliffhop-server-load" submit "$port" "$clients" "$sample"/game-*.replay
stop_server
run_server --workers 2
"$build/cliffhop-server-load" verified "$port" "$games"
stop_server
if [ -z "${BENCH_DATABASE:-}" ]; then
  "$build/cliffhop-server-load" fill "$database" 10000
  run_server --workers 0
  "$build/cliffhop-server-load" tables "$port" 4 4000
  stop_server
fi
