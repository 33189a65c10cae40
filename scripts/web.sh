#!/usr/bin/env bash
# Builds Cliffhop for web browsers into build-web/: index.html, cliffhop.js, cliffhop.wasm and
# cliffhop.data (the game data), music.js and music.data, and cliffhop-replay.js (the replay tool's
# info, verify and link for node). The game data and the font's glyphs come from the desktop build
# in build/ (made here first, as ./play makes it). Serve it with: cd build-web && python3 -m http.server
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/deps.sh"
cliffhop_install "${cliffhop_packages[@]}" "${cliffhop_web_packages[@]}"

jobs=$(nproc)
native="${CLIFFHOP_NATIVE_BUILD:-$top/build}"
web="${CLIFFHOP_WEB_BUILD:-$top/build-web}"
cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" --target game_data web_glyphs dist_files -j "$jobs" >/dev/null

# Debian's Emscripten works offline with its own node modules (acorn) on the path.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$top" -B "$web" -DCMAKE_BUILD_TYPE=Release -DCLIFFHOP_NATIVE_BUILD="$native" >/dev/null \
  2> >(grep -v "^configure: " >&2)
cmake --build "$web" -j "$jobs" >"$web/build.log" 2>&1 || { tail -40 "$web/build.log" >&2; exit 1; }
echo "$web"
