#!/usr/bin/env bash
# Without a video mode the game cannot run: it says so and ends with a non-zero status.
set -u
build=$(cd "$1" && pwd)
dir=$(mktemp -d /tmp/cliffhop-novideo-XXXXXX)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
player="$dir/home/.local/share/cliffhop"
out=$(HOME="$dir/home" XDG_DATA_HOME= SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy \
  timeout 20 "$build/cliffhop" --data "$build/game" 2>&1)
status=$?
fail=0
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "FAIL: exit status $status, expected a failure"; fail=1; }
printf '%s\n' "$out" | head -1 | grep -qx 'Startup.' || { echo "FAIL: first line is not Startup."; fail=1; }
printf '%s\n' "$out" | grep -qx 'SDL_SetVideoMode screen not initialised.' || { echo "FAIL: no video-mode message"; fail=1; }
[ ! -e "$player/Cliffhop.cfg" ] || { echo "FAIL: a game that never ran wrote settings"; fail=1; }
printf '%s\n' "$out"
[ $fail -eq 0 ] && echo "OK: no video mode reported, status $status"
exit $fail
