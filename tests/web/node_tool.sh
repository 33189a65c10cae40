#!/usr/bin/env bash
# The node build of the replay tool beside the desktop's: started with plain node from any folder,
# it gives the desktop tool's answers (standard output, standard error and exit status, line for
# line) on the replays given, on replays named through links, on files it cannot read, and from a
# folder that has been removed; each of its errors is one short line, and its --help lists only the
# commands it has.
# Usage: bash node_tool.sh NATIVE_BUILD WEB_BUILD WORK_DIR REPLAY...
set -uo pipefail
native=$(cd "${1:?usage: node_tool.sh NATIVE_BUILD WEB_BUILD WORK_DIR REPLAY...}" && pwd)
web=$(cd "$2" && pwd)
work=$3
shift 3
replays=()
for r in "$@"; do
  replays+=("$(cd "$(dirname "$r")" && pwd)/$(basename "$r")")
done
rm -rf "$work"
mkdir -p "$work/home" "$work/links/replays"
work=$(cd "$work" && pwd)
failures=0
fail() { echo "node tool: FAIL: $*"; failures=$((failures + 1)); }

# enter DIR: into DIR; "$work/gone" is made, entered and removed, so the program starts in a
# folder that is no more.
enter() {
  if [ "$1" = "$work/gone" ]; then
    mkdir -p "$1" && cd "$1" && rmdir "$1"
  else
    cd "$1"
  fi
}

# both DIR ARGS...: the desktop tool and the node tool in DIR, with the same arguments; their
# outputs in $work/desktop.* and $work/node.*.
both() {
  local dir=$1
  shift
  (enter "$dir" || exit 99
   HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     "$native/cliffhop-replay" --data "$native/game" "$@" >"$work/desktop.out" 2>"$work/desktop.err"
   echo $? >"$work/desktop.status")
  (enter "$dir" || exit 99
   node "$web/cliffhop-replay.js" "$@" >"$work/node.out" 2>"$work/node.err"
   echo $? >"$work/node.status")
}

# same WHAT DIR ARGS...: both, and the two must answer alike; a node error longer than a line of
# text is a dump of the program, not a message.
same() {
  local what=$1 f
  shift
  both "$@"
  for f in out err status; do
    cmp -s "$work/desktop.$f" "$work/node.$f" ||
      fail "$what: the node tool's standard $f differs from the desktop's:
$(diff "$work/desktop.$f" "$work/node.$f" | head -10 | cut -c1-300)"
  done
  awk 'length($0) > 300 { exit 1 }' "$work/node.err" ||
    fail "$what: the node tool printed a line of $(awk '{ print length($0) }' "$work/node.err" | sort -n | tail -1) characters on standard error"
}

# Every replay given, by the names given.
same "verify of ${#replays[@]} replays" "$work" verify "${replays[@]}"
grep -q ': OK ' "$work/node.out" || fail "verify: no replay played: $(head -3 "$work/node.out")"

# Names through links: relative and absolute, to the file and to its folder.
cd "$work/links"
cp "${replays[0]}" replays/kept
ln -s replays/kept relative
ln -s "$work/links/replays/kept" absolute
ln -s replays folder
ln -s no-such-file dangling
mkfifo pipe
mkdir a-folder
same "verify through links" "$work/links" verify relative absolute folder/kept
grep -c ': OK ' "$work/node.out" | grep -qx 3 || fail "verify through links: $(cat "$work/node.out" "$work/node.err")"
same "info through a link" "$work/links" info absolute
same "link through a link" "$work/links" link relative --base http://127.0.0.1:8000/
same "what cannot be read" "$work/links" verify dangling pipe a-folder no-such-file
same "a link of a pipe" "$work/links" link pipe

# From a folder that is gone: a name given from there is refused, a whole path still plays.
same "a relative name from a removed folder" "$work/gone" verify kept
grep -q 'the folder it is named from is gone' "$work/node.err" || fail "from a removed folder: $(cat "$work/node.err")"
same "a whole path from a removed folder" "$work/gone" verify "$work/links/replays/kept"

# Its own commands only.
both "$work" --help
for command in info verify link; do
  grep -q "^  $command FILE" "$work/node.out" || fail "--help does not list $command"
done
for command in bench render shot frame; do
  grep -q "^  $command FILE" "$work/node.out" && fail "--help lists $command, which the node tool does not have"
  grep -q "^  $command FILE" "$work/desktop.out" || fail "the desktop tool's --help does not list $command"
done
both "$work" render "$work/links/replays/kept" clip.mkv
[ "$(cat "$work/node.status")" = 2 ] && grep -qx 'cliffhop-replay: render is not in this build (info, verify and link are)' \
  "$work/node.err" || fail "render: status $(cat "$work/node.status"): $(cut -c1-300 "$work/node.err")"

[ "$failures" = 0 ] && echo "node tool: plain node, same answers as the desktop's on ${#replays[@]} replays, links, unreadable files and a removed folder"
exit $((failures > 0))
