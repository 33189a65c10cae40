#!/usr/bin/env bash
# Without a video mode the game cannot run: it says so, and on standard error which display and what to try, and ends with a non-zero status.
set -u
build=$(cd "$1" && pwd)
dir=$(mktemp -d /tmp/cliffhop-novideo-XXXXXX)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
player="$dir/home/.local/share/cliffhop"
out=$(HOME="$dir/home" XDG_DATA_HOME= SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy \
  timeout 20 "$build/cliffhop" --data "$build/game" 2>"$dir/err")
status=$?
err=$(cat "$dir/err")
fail=0
printf '%s\n' "$err" | grep -q 'the video driver "no-such-driver" named by SDL_VIDEODRIVER could not be opened' ||
  { echo "FAIL: standard error does not name the driver: $err"; fail=1; }
printf '%s\n' "$err" | grep -q 'Try SDL_VIDEODRIVER=x11' || { echo "FAIL: nothing to try: $err"; fail=1; }
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "FAIL: exit status $status, expected a failure"; fail=1; }
printf '%s\n' "$out" | head -1 | grep -qx 'Startup.' || { echo "FAIL: first line is not Startup."; fail=1; }
printf '%s\n' "$out" | grep -qx 'SDL_SetVideoMode screen not initialised.' || { echo "FAIL: no video-mode message"; fail=1; }
[ ! -e "$player/Cliffhop.cfg" ] || { echo "FAIL: a game that never ran wrote settings"; fail=1; }
printf '%s\n' "$out" "$err"
[ $fail -eq 0 ] && echo "OK: no video mode reported, status $status"
exit $fail
