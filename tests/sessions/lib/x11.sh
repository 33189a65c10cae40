# Shared by the session tests and the screenshot scripts: a private Xvfb, the game in a temporary
# folder linked to a build's game data, keys through xdotool, screenshots, and a clean end.
# Source it, then call x11_start, game_start ...; x11_cleanup runs on exit.

x11_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
x11_pids=()
x11_tmp=""
x11_display=""
game_pid=""

x11_cleanup() {
  # Runs on exit, also from scripts under `set -e`: no failed kill may stop it half-way, or the
  # X server would be left running.
  set +e
  local pid
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null
    sleep 0.5
    kill -9 "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
  fi
  for pid in "${x11_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${x11_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  x11_pids=()
  if [ -n "$x11_tmp" ] && [ -d "$x11_tmp" ]; then
    rm -rf "$x11_tmp"
  fi
  return 0
}
trap x11_cleanup EXIT

# x11_start [FIRST] [WIDTHxHEIGHTxDEPTH]: starts Xvfb on the first free display number from FIRST
# (default 90) and exports DISPLAY. A number whose lock file or socket exists is skipped, and a
# server that fails to come up (another script won the race) moves on to the next number.
x11_start() {
  local n=${1:-90} geometry=${2:-320x240x16} last
  last=$((n + 100))
  x11_tmp=$(mktemp -d /tmp/cliffhop-session-XXXXXX)
  while [ "$n" -lt "$last" ]; do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp >"$x11_tmp/xvfb.log" 2>&1 &
      local pid=$!
      local i
      for i in $(seq 1 50); do
        if ! kill -0 "$pid" 2>/dev/null; then
          break
        fi
        if xdpyinfo -display ":$n" >/dev/null 2>&1; then
          x11_pids+=("$pid")
          x11_display=":$n"
          export DISPLAY=":$n"
          return 0
        fi
        sleep 0.1
      done
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    fi
    n=$((n + 1))
  done
  echo "no free X display found" >&2
  return 1
}

# game_start BUILD_DIR [ARG...]: runs BUILD_DIR/cliffhop with the arguments in a folder linked to
# BUILD_DIR/game (the same folder again on a later start), with its standard output in
# $x11_tmp/stdout. The folder is $game_dir.
game_start() {
  local build=$1 entry
  shift
  game_dir="$x11_tmp/game"
  mkdir -p "$game_dir"
  for entry in "$build"/game/*; do
    [ -e "$game_dir/$(basename "$entry")" ] || ln -s "$entry" "$game_dir/$(basename "$entry")"
  done
  # A sanitizer build reports the X11 library's own leaks at exit; those are suppressed.
  (cd "$game_dir" &&
    LSAN_OPTIONS="suppressions=$x11_lib_dir/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$build/cliffhop" "$@" >"$x11_tmp/stdout" 2>"$x11_tmp/stderr") &
  game_pid=$!
}

# Waits until the game's window exists (at most 10 s).
game_wait_window() {
  local i
  for i in $(seq 1 100); do
    if xdotool search --name '^Cliffhop$' >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# game_wait_exit SECONDS: waits for the game to end and sets game_status to its exit status.
# Fails on a time-out. (Not to be called in a subshell: only this shell can wait for the game.)
game_wait_exit() {
  local limit=$1 i
  for i in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      wait "$game_pid"
      game_status=$?
      game_pid=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The window system's quit request: SDL turns SIGTERM into the same quit event a window close sends.
game_quit() {
  kill -TERM "$game_pid"
}

key_tap() {   # key_tap KEY [HOLD_SECONDS]: press, hold long enough for a few frames, release
  xdotool keydown "$1"
  sleep "${2:-0.15}"
  xdotool keyup "$1"
  sleep 0.15
}

shot() {   # shot FILE: the whole screen as PNG
  import -display "$x11_display" -window root -depth 8 "$1"
}

# The game's process state letter: S, R, T (stopped) ...
game_state() {
  sed 's/^.*) //' "/proc/$game_pid/stat" 2>/dev/null | cut -d' ' -f1
}

# game_dump_and_hold NAME: with CLIFFHOP_SCREEN_DUMP set for the game, its own 320 x 240 picture of
# the frame it presents next ($x11_tmp/NAME.bmp, its state in NAME.txt) and a screenshot of that
# same frame (NAME.png): the game stops itself after writing the picture and is left standing (go
# on with kill -CONT). Calls the session's fail when the game does not stop.
game_dump_and_hold() {
  local i
  rm -f "$CLIFFHOP_SCREEN_DUMP" "$CLIFFHOP_SCREEN_DUMP.txt"
  kill -USR1 "$game_pid"
  for i in $(seq 1 100); do
    [ "$(game_state)" = T ] && [ -e "$CLIFFHOP_SCREEN_DUMP.txt" ] && break
    sleep 0.05
  done
  [ "$(game_state)" = T ] && [ -e "$CLIFFHOP_SCREEN_DUMP.txt" ] || fail "the game did not stop for the picture $1"
  shot "$x11_tmp/$1.png"
  cp "$CLIFFHOP_SCREEN_DUMP" "$x11_tmp/$1.bmp"
  cp "$CLIFFHOP_SCREEN_DUMP.txt" "$x11_tmp/$1.txt"
}

# game_dump NAME: the same, and the game goes on.
game_dump() {
  game_dump_and_hold "$1"
  kill -CONT "$game_pid"
}

x11_convert=convert
[ -x /usr/bin/convert ] && x11_convert=/usr/bin/convert   # ImageMagick's own, whatever else is on PATH

# differing_pixels SHOT PICTURE GEOMETRY: how many pixels of a screenshot region differ from the same
# region of a 160 x 120 picture doubled to 320 x 240 (the game doubles its playfield). The 16-bit
# screen rounds colours, so small differences are allowed.
differing_pixels() {
  "$x11_convert" "$2" -scale 200% -crop "$3" +repage "$x11_tmp/expected.png"
  "$x11_convert" "$1" -crop "$3" +repage "$x11_tmp/actual.png"
  compare -metric AE -fuzz 4% "$x11_tmp/actual.png" "$x11_tmp/expected.png" null: 2>&1 | cut -d' ' -f1
}

# wait_for_picture PICTURE GEOMETRY MAX_DIFFERING SECONDS SHOT: takes screenshots into SHOT until the
# region shows the picture, so a slow start-up or a busy machine does not fail a session.
wait_for_picture() {
  local picture=$1 geometry=$2 allowed=$3 limit=$4 file=$5 i n
  for i in $(seq 1 $((limit * 4))); do
    shot "$file"
    n=$(differing_pixels "$file" "$picture" "$geometry")
    if [ "$n" -le "$allowed" ] 2>/dev/null; then
      return 0
    fi
    sleep 0.25
  done
  return 1
}
