#!/usr/bin/env bash
# The replay tool from the shell: its help, its exit codes, and its reading of a hand-made replay.
set -uo pipefail
build=$(cd "${1:?usage: replay_tool.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/tool.sh"

# Five frames of thrust, three of nothing, as a game quit that early leaves them: the playback
# ends with the input, having scored nothing, which is what the header says...
{ header 2 1; printf '\x05\x01\x03\x00'; head -c 996 /dev/zero; } > short-game
# ...and a header that claims a score those frames cannot have made.
{ header 2 1 5; printf '\x05\x01\x03\x00'; head -c 996 /dev/zero; } > bragging
{ header 7 0; head -c 1000 /dev/zero; } > bad-mode
printf 'not a replay' > stub
[ "$(stat -c %s short-game)" = 1052 ] || fail "hand-made replay has $(stat -c %s short-game) bytes"

expect_status 0 "--help" "$tool" --help
grep -q "verify FILE" out.txt || fail "--help does not describe verify"
expect_status 2 "no command" "$tool"
expect_status 2 "unknown command" "$tool" replay-everything
grep -q 'unknown command "replay-everything"' err.txt || fail "unknown command not named: $(cat err.txt)"
expect_status 2 "info of two files" "$tool" info short-game short-game
expect_status 2 "bench without a file" "$tool" bench

expect_status 0 "info" "$tool" info short-game
for words in 'game mode: *Arcade (2)' 'skill: *Hard (1)' '"TOOLTEST"' 'pairs recorded: *2$' 'frames recorded: *8$' \
             'ship gravity: *x 0, y 3276'; do
  grep -q "$words" out.txt || fail "info lacks '$words': $(cat out.txt)"
done
expect_status 0 "info of a mode the game lacks" "$tool" info bad-mode
grep -q 'playable: *no' out.txt || fail "info does not say the file cannot be played"
expect_status 2 "info of a file too short" "$tool" info stub

expect_status 0 "verify of a game quit early" "$tool" verify short-game
grep -q 'short-game: OK  score 0 / 0  height 0 / 0  frames 8 / 8  (the input ended in play)' out.txt ||
  fail "verify: $(cat out.txt)"
grep -q 'Startup\.' out.txt && fail "the game's own chatter reached the tool's output"
expect_status 1 "verify of a header that claims too much" "$tool" verify short-game bragging
grep -q 'bragging: MISMATCH  score 0 / 5' out.txt || fail "verify: $(cat out.txt)"
expect_status 2 "verify of a missing file" "$tool" verify no-such-file
expect_status 2 "verify of a file that is no replay" "$tool" verify stub short-game
expect_status 2 "verify of a mode the game lacks" "$tool" verify bad-mode
expect_status 0 "bench" "$tool" bench short-game --passes 2
grep -q 'game frames (playing and ship lost): median' out.txt || fail "bench: $(cat out.txt)"
grep -q '^  playing ' out.txt || fail "bench shows no time by screen state: $(cat out.txt)"
expect_status 0 "bench --help" "$tool" bench --help
grep -q 'replay overlay' out.txt || fail "bench --help does not say how the replay overlay is counted"
[ -e Cliffhop.cfg ] && fail "the tool wrote a settings file"
[ -e HiScore ] && fail "the tool left a high-score folder behind"

[ "$failures" = 0 ] && echo "replay tool: all checks passed"
exit $((failures > 0))
