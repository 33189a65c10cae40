#!/usr/bin/env bash
# The browser build's figures: what the page loads (as built, and gzip -9 compressed as written
# beside each file for a server that sends those), the time until the page can be played and the
# bytes moved on an emulated 1.6 Mbit/s link (each given build first: the figures side by side),
# and frames per second in headless Chromium over SECONDS of a replay played from a link.
# Run scripts/web.sh and tests/web's npm ci (./test does both) first.
#   scripts/bench_web.sh [SECONDS [OTHER_BUILD_WEB...]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
web="${CLIFFHOP_WEB_BUILD:-$top/build-web}"
native="${CLIFFHOP_NATIVE_BUILD:-$top/build}"
total=0; packed=0
for f in index.html cliffhop.js cliffhop.wasm cliffhop.data music.js music.data; do
  size=$(stat -c %s "$web/$f"); gz=$(gzip -9 -c "$web/$f" | wc -c)
  printf '%-14s %9d bytes  %9d gzip -9\n' "$f" "$size" "$gz"
  case $f in music.*) ;; *) total=$((total + size)); packed=$((packed + gz)) ;; esac
done
printf 'the page without its music: %d bytes, %d compressed\n' "$total" "$packed"
link=$("$native/cliffhop-replay" --data "$native/game" link "$top/fuzz/corpus/replay/arcade-easy-long")
node "$top/tests/web/bench_page.js" "$web" "$link" "${1:-30}" "${@:2}"
