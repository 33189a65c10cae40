#!/usr/bin/env bash
# The replay tool's render command from the shell: exit codes, the file it leaves, its progress
# bar on a terminal only, and the signals that stop it in the middle of a render.
set -uo pipefail
build=$(cd "${1:?usage: render_tool.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/tool.sh"
render_pid=""
trap '[ -n "$render_pid" ] && kill "$render_pid" 2>/dev/null; rm -rf "$work"' EXIT
leftovers() { ls -A | grep -E '\.part-' ; }
rendering() { local f; f=$(leftovers); [ -n "$f" ] && [ -s "$f" ]; }

# Eight frames and the input ends: the replay goes back to the menus.
{ header 2 1; printf '\x05\x01\x03\x00'; head -c 996 /dev/zero; } > short-game
# 500 runs of 255 frames with nothing pressed: the ship sits out three lives of 99 seconds each.
{ header 2 0; for i in $(seq 500); do printf '\xff\x00'; done; } > long-game
{ header 7 0; head -c 1000 /dev/zero; } > bad-mode

expect_status 0 "--help" "$tool" --help
grep -q "render FILE OUT" out.txt || fail "--help does not describe render"

expect_status 0 "render of a short game" "$tool" render short-game short.mkv --scale 1
grep -q '/short.mkv: frames 0 to 8 of .*/short-game' out.txt || fail "render summary: $(cat out.txt)"
[ -s short.mkv ] || fail "no short.mkv"
[ -s err.txt ] && fail "render wrote to standard error without a terminal: $(cat err.txt)"
expect_status 0 "the same render again" "$tool" render short-game again.mkv --scale 1
cmp -s short.mkv again.mkv || fail "two renders of one replay differ"
# A new file's permissions, not those of a private temporary file.
[ "$(stat -c %a short.mkv)" = "$(printf %o $((0666 & ~$(umask))))" ] || fail "short.mkv has mode $(stat -c %a short.mkv)"

expect_status 2 "an unknown extension" "$tool" render short-game clip.avi
grep -q '\.mkv' err.txt && grep -q '\.webm' err.txt || fail "the formats are not listed: $(cat err.txt)"
expect_status 2 "a missing replay" "$tool" render no-such-file clip.mkv
expect_status 2 "a mode the game lacks" "$tool" render bad-mode clip.mkv
expect_status 2 "a folder that does not exist" "$tool" render short-game no/where/clip.mkv
expect_status 2 "a scale of 0" "$tool" render short-game clip.mkv --scale 0
expect_status 2 "a start past the end" "$tool" render short-game clip.mkv --from 9
grep -q 'frames (0 to 8)' err.txt || fail "the length is not told: $(cat err.txt)"
[ -e clip.mkv ] && fail "a failed render left clip.mkv"
[ -z "$(leftovers)" ] || fail "a failed render left $(leftovers)"

# On a terminal the render shows its progress.
script -qec "'$tool' render long-game bar.mkv --scale 1 --to 1999" /dev/null >bar.txt 2>&1 ||
  fail "render on a terminal: $(cat bar.txt)"
grep -q '/2000 frames .* fps .* left' bar.txt || fail "no progress bar on a terminal: $(tail -c 300 bar.txt)"

# Ctrl+C, a kill, a closed terminal, Ctrl+\ and a closed pipe each stop the render, remove its
# temporary file, and end the tool by that signal.
for sig in INT TERM HUP QUIT PIPE; do
  "$tool" render long-game long.mkv --scale 1 >out.txt 2>err.txt &
  render_pid=$!
  # The video's first bytes in the temporary file: the render is past its set-up and into its frames.
  limit=$((SECONDS + 120))
  until rendering || [ $SECONDS -ge $limit ]; do
    sleep 0.05
  done
  rendering || fail "SIG$sig: no video began beside long.mkv: $(ls -la; cat err.txt)"
  kill -"$sig" "$render_pid"
  wait "$render_pid"
  status=$?
  render_pid=""
  expected=$((128 + $(kill -l "$sig")))
  [ "$status" = "$expected" ] || fail "SIG$sig: exit $status, expected death by the signal ($expected); $(cat err.txt)"
  grep -q 'stopped' err.txt || fail "SIG$sig: the interruption is not told: $(cat err.txt)"
  [ -e long.mkv ] && fail "SIG$sig: an interrupted render left long.mkv"
  [ -z "$(leftovers)" ] || fail "SIG$sig: an interrupted render left $(leftovers)"
done

[ -e Cliffhop.cfg ] && fail "the tool wrote a settings file"
[ -e HiScore ] && fail "the tool left a high-score folder behind"

[ "$failures" = 0 ] && echo "render tool: all checks passed"
exit $((failures > 0))
