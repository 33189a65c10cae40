# Shared by the sessions of the replay tool: a temporary folder linked to a build's game data,
# counted failures, exit-status checks and hand-made replay files.
# Source it with the build folder in $build: it sets $tool and changes into the folder ($work).

tool="$build/cliffhop-replay"
[ -x "$tool" ] || { echo "no replay tool at $tool"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in Images font bscript sounds music musicdir.cfg; do
  [ -e "$build/game/$entry" ] && ln -s "$build/game/$entry" "$work/$entry"
done
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() {   # expected-status description command...
  local want=$1 what=$2; shift 2
  "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" = "$want" ] || fail "$what: exit $got, expected $want; $(cat out.txt err.txt)"
}

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
header() {   # mode skill [score]: a replay header of seed 7 and player TOOLTEST
  le32 1; le32 7; le32 "${3:-0}"; le32 0; printf 'TOOLTEST'
  le32 "$1"; le32 "$2"; le32 0; le32 2621; le32 0; le32 3276; le32 0
}
