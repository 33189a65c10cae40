#!/usr/bin/env bash
# The browser build's checks, run by ./test after the desktop build's:
#  1. the node build of the replay tool, started with plain node, answers as the desktop's does on
#     the kept replays and the guard's six games, line for line, and on links, unreadable files and
#     a removed folder (tests/web/node_tool.sh);
#  2. Debian's Chromium, headless, plays the page (tests/web/page_test.js) as its players would: by
#     keys, by touch, by a gamepad, from files and links, closing the tab at the worst moments, at
#     several device pixel ratios, with axe-core's accessibility checks; a replay from a link to the
#     desktop's end, one frame of it beside the desktop's picture; the game recorded in the page then
#     verifies with the desktop's tool, and its link equals cliffhop-replay link's; the page served
#     by a real cliffhop-server (a fresh SQLite table) shows the world table, watches, races and
#     links a game sent as the desktop sends one, sends its own game and shows its rank or reason.
# Screenshots and results stay in build-web/test-output/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native="${CLIFFHOP_NATIVE_BUILD:-$top/build}"
web=$("$top/scripts/web.sh")
out="$web/test-output"
rm -rf "$out"
mkdir -p "$out/guard"
tool="$native/cliffhop-replay --data $native/game"

CLIFFHOP_GUARD_REPLAYS="$out/guard" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$native/tests/cliffhop_tests" --gtest_filter='GuardReplays.*' >"$out/guard.log" 2>&1 ||
  { cat "$out/guard.log"; echo "web: the guard's games could not be recorded"; exit 1; }
replays=("$top"/fuzz/corpus/replay/* "$out"/guard/*)
[ "$(ls "$out/guard" | wc -l)" = 6 ] || { echo "web: not six guard games in $out/guard"; exit 1; }
bash "$top/tests/web/node_tool.sh" "$native" "$web" "$out/node-tool" "${replays[@]}"

# puppeteer-core, as pinned by the lock file. Debian's npm only where node came without one.
if ! command -v npm >/dev/null; then
  . "$top/scripts/deps.sh"
  cliffhop_install npm
fi
if ! cmp -s "$top/tests/web/package-lock.json" "$top/tests/web/node_modules/.package-lock.json" 2>/dev/null; then
  (cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
kept="$top/fuzz/corpus/replay/arcade-hard"
link=$($tool link "$kept")
$tool frame "$kept" --at 200 "$out/desktop-frame-200.bmp"
CLIFFHOP_SERVER="$native/cliffhop-server" CLIFFHOP_SERVER_DATA="$native/game" CLIFFHOP_WORLD_GAME="$out/guard/classic_easy" \
  node "$top/tests/web/page_test.js" "$web" "$out/page" "$link" "$out/desktop-frame-200.bmp" 200
expected=$($tool verify "$kept" | sed -n 's/.*OK  score \([0-9]*\) .*height \([0-9]*\) .*/\1 \2/p')
got=$(node -e 'const s=require(process.argv[1]); console.log(s.score + " " + s.height)' "$out/page/link-end.json")
[ -n "$expected" ] && [ "$expected" = "$got" ] ||
  { echo "web: the link played to score/height $got, the desktop's verify says $expected"; exit 1; }
$tool verify "$out/page/page-cle01" >"$out/verify-page-game.txt" ||
  { cat "$out/verify-page-game.txt"; echo "web: the game recorded in the page does not verify on the desktop"; exit 1; }
cat "$out/verify-page-game.txt"
$tool info "$out/page/page-cle01" | grep -q 'player name: *"Web"' ||
  { echo "web: the name typed in the page is not the table entry's"; exit 1; }
[ "$($tool link "$out/page/page-cle01" --base "$(cat "$out/page/page-base.txt")")" = "$(cat "$out/page/page-link.txt")" ] ||
  { echo "web: the page's link to its game differs from cliffhop-replay link's"; exit 1; }
echo "web: the page's \"Copy a link\" equals cliffhop-replay link"
echo "web: all checks passed; screenshots in $out/page"
