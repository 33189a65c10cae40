# Shared by the session tests and the screenshot scripts: a private Xvfb, the game in a temporary
# folder linked to a build's game data, keys through xdotool, screenshots, and a clean end.
# Source it, then call x11_start, game_start ...; x11_cleanup runs on exit.
#
# Nothing here sleeps and hopes: a wait is for something seen (a window, a line, a picture, a
# file, the game's own state) and has a deadline. A game started by game_start can be held still at
# a frame (SIGUSR1: it writes its picture and state, then stops itself), which lets a session count
# the frames the game has run: a key is held until the game has read it, and let go the same way.

x11_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
x11_pids=()
x11_tmp=""
x11_display=""
x11_dump=""
game_pid=""

# Milliseconds of the clock, without starting a process (the waits below look often).
x11_now_ms() { local us=${EPOCHREALTIME/./}; echo $((us / 1000)); }

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds; fails when SECONDS pass first.
wait_until() {
  local us=${EPOCHREALTIME/./}
  local limit=$((us + $1 * 1000000))
  shift
  until "$@"; do
    us=${EPOCHREALTIME/./}
    [ "$us" -lt "$limit" ] || return 1
    sleep 0.01
  done
}

x11_cleanup() {
  # Runs on exit, also from scripts under `set -e`: no failed kill may stop it half-way, or the
  # X server would be left running.
  set +e
  local pid
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null
    kill -CONT "$game_pid" 2>/dev/null
    wait_until 5 game_gone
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

# x11_start [FIRST] [WIDTHxHEIGHTxDEPTH]: starts a private Xvfb and exports DISPLAY. The server
# picks a free display number itself (-displayfd), under its lock: two sessions started at once,
# here or in another test run on the machine, never share a server. FIRST is no longer needed.
# -noreset: an X server starts itself afresh when its last client leaves, and drops whoever
# connects meanwhile; a game started just as the one before it ended would find no display (or,
# connecting at its second try, none to ask its size of, and open the wrong one).
x11_start() {
  local geometry=${2:-320x240x16}
  x11_tmp=$(mktemp -d /tmp/cliffhop-session-XXXXXX)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$x11_tmp/display" >"$x11_tmp/xvfb.log" 2>&1 &
  local pid=$!
  if wait_until 30 x11_server_told "$pid" && kill -0 "$pid" 2>/dev/null; then
    x11_pids+=("$pid")
    x11_display=":$(head -1 "$x11_tmp/display")"
    export DISPLAY=$x11_display
    return 0
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "Xvfb did not start: $(tail -3 "$x11_tmp/xvfb.log")" >&2
  return 1
}

# The server has written its display number (it takes connections from then on), or has ended.
x11_server_told() {
  ! kill -0 "$1" 2>/dev/null || [ -s "$x11_tmp/display" ]
}

# game_start BUILD_DIR [ARG...]: runs BUILD_DIR/cliffhop with the arguments in a folder linked to
# BUILD_DIR/game (the same folder again on a later start), with its standard output in
# $x11_tmp/stdout. The folder is $game_dir. Its pictures for game_hold go to $x11_dump.
game_start() {
  local build=$1 entry
  shift
  game_dir="$x11_tmp/game"
  x11_dump="$x11_tmp/dump.bmp"
  mkdir -p "$game_dir"
  for entry in "$build"/game/*; do
    [ -e "$game_dir/$(basename "$entry")" ] || ln -s "$entry" "$game_dir/$(basename "$entry")"
  done
  rm -f "$x11_tmp/stdout"
  # A sanitizer build reports the X11 library's own leaks at exit; those are suppressed.
  (cd "$game_dir" &&
    LSAN_OPTIONS="suppressions=$x11_lib_dir/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    CLIFFHOP_SCREEN_DUMP="$x11_dump" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    exec "$build/cliffhop" "$@" >"$x11_tmp/stdout" 2>"$x11_tmp/stderr") &
  game_pid=$!
}

game_gone() { ! kill -0 "$game_pid" 2>/dev/null; }

# The game's window exists and its start-up is far enough on to be held (the line comes after the
# hook that holds it is in place).
game_window_up() {
  game_gone && return 0
  grep -q 'Serial Cable' "$x11_tmp/stdout" 2>/dev/null && xdotool search --name '^Cliffhop$' >/dev/null 2>&1
}

# Waits until the game's window exists (at most 30 s) and gives it the focus; fails when the game
# ended instead.
game_wait_window() {
  wait_until 30 game_window_up && ! game_gone && game_focus
}

# A window manager gives a new window the focus; with none, the session does. (SDL 1.2 leaves full
# screen when its window loses the focus, and goes back only once it has it again: a start that
# happened to leave the focus elsewhere would show nothing.)
game_focus() {
  local win
  win=$(xdotool search --name '^Cliffhop$' 2>/dev/null | head -1)
  [ -n "$win" ] && timeout 10 xdotool windowfocus --sync "$win" >/dev/null 2>&1
  return 0
}

# game_wait_exit SECONDS: waits for the game to end and sets game_status to its exit status.
# Fails on a time-out. (Not to be called in a subshell: only this shell can wait for the game.)
game_wait_exit() {
  kill -CONT "$game_pid" 2>/dev/null
  wait_until "$1" game_gone || return 1
  wait "$game_pid"
  game_status=$?
  game_pid=""
  return 0
}

# The window system's quit request: SDL turns SIGTERM into the same quit event a window close sends.
game_quit() {
  kill -TERM "$game_pid"
  kill -CONT "$game_pid" 2>/dev/null
}

game_state() {   # the process state letter: S, R, T (stopped) ...
  local stat=""
  read -r stat 2>/dev/null <"/proc/$game_pid/stat"
  stat=${stat##*) }
  echo "${stat%% *}"
}

game_held() {
  [ -e "$x11_dump.txt" ] || return 1
  local stat=""
  read -r stat 2>/dev/null <"/proc/$game_pid/stat"
  stat=${stat##*) }
  [ "${stat%% *}" = T ]
}
game_held_or_gone() { game_held || game_gone; }

# game_hold: lets the game run to its next present and holds it there, its picture in $x11_dump
# and its state in $x11_dump.txt. Fails when it does not stop within 20 s, or has ended.
game_hold() {
  rm -f "$x11_dump" "$x11_dump.txt"
  kill -USR1 "$game_pid" 2>/dev/null || return 1
  wait_until 20 game_held_or_gone && game_held
}

game_go_on() { kill -CONT "$game_pid"; }

# game_frames N: lets the game run N frames (each one held at its present and let go).
game_frames() {
  local i
  for ((i = 0; i < $1; i++)); do
    game_hold || return 1
    game_go_on
  done
}

held_value() {   # held_value NAME: screenState, paused or menuCursor as the held game wrote it
  awk -v n="$1" '$1 == n {print $2}' "$x11_dump.txt" 2>/dev/null
}

# game_shows STATE [PAUSED]: whether the game, held a moment, is in screen state STATE (and its
# pause flag is PAUSED, when given); what it showed is in x11_seen.
game_shows() {
  game_hold || { x11_seen="no frame (the game did not stand still)"; return 1; }
  local s p
  s=$(held_value screenState)
  p=$(held_value paused)
  game_go_on
  x11_seen="screen state $s, paused $p"
  [ "$s" = "$1" ] && { [ -z "${2:-}" ] || [ "$p" = "$2" ]; }
}

# wait_for_state SECONDS STATE [PAUSED]: until the game shows it, looking every fifth of a second
# (the game runs freely between looks); fails when SECONDS pass first.
wait_for_state() {
  local limit=$(( $(x11_now_ms) + $1 * 1000 ))
  until game_shows "$2" "${3:-}"; do
    [ "$(x11_now_ms)" -lt "$limit" ] || return 1
    sleep 0.2
  done
}

# key_down KEY, key_up KEY: the key goes down (up) at the X server, and then the game runs until it
# has read the key state after it: the frame that read the event and the one after (three presents
# cover them whatever the frame was doing when the key came). Only a game started by game_start
# can be counted so; with any other, the key is refused rather than given a moment and hoped for.
key_down() { x11_key keydown "$1"; }
key_up() { x11_key keyup "$1"; }
x11_key() {
  [ -n "$x11_dump" ] || { echo "x11.sh: $1 $2 with no game started by game_start to see it" >&2; return 1; }
  # The pointer query is a round trip on the same connection: the key has reached the game's
  # event queue by the time it answers.
  xdotool "$1" "$2" getmouselocation >/dev/null
  game_frames 3
}

key_tap() {   # key_tap KEY: pressed and let go, each seen by the game
  key_down "$1"
  key_up "$1"
}

# hold_key_until KEY NAME TEST VALUE: KEY held until the held game's NAME (shipAngle, shipY, ... as
# its dump wrote them) passes `[ NAME TEST VALUE ]`, then let go while the game stands, so it acts for
# no more than the frames run between two looks. A key that steers the ship is held by what the ship
# did, never by frames counted: on a loaded machine the game runs on a varying number of frames
# between two looks, and a turn counted in frames once went on until the nose pointed at the ground.
# Fails after 20 s (what was seen in x11_seen).
hold_key_until() {
  local limit=$(( $(x11_now_ms) + 20000 )) v=""
  x11_key keydown "$1" || return 1
  while :; do
    if ! game_hold; then
      x11_seen="no frame (the game did not stand still)"
      xdotool keyup "$1"
      return 1
    fi
    v=$(held_value "$2")
    if { [ -n "$v" ] && [ "$v" "$3" "$4" ]; } || [ "$(x11_now_ms)" -ge "$limit" ]; then
      xdotool keyup "$1" getmouselocation >/dev/null
      game_go_on
      x11_seen="$2 $v"
      [ -n "$v" ] && [ "$v" "$3" "$4" ] || return 1
      game_frames 3
      return
    fi
    game_go_on
  done
}

shot() {   # shot FILE: the whole screen as PNG
  import -display "$x11_display" -window root -depth 8 "$1"
}

held_shot() {   # held_shot FILE: the screen as PNG, taken while the game stands at a frame
  game_hold || return 1
  shot "$1"
  game_go_on
}

# game_dump_and_hold NAME: the game's own 320 x 240 picture of the frame it presents next
# ($x11_tmp/NAME.bmp, its state in NAME.txt) and a screenshot of that same frame (NAME.png); the
# game is left standing (go on with game_go_on). Calls the session's fail when the game does not stop.
game_dump_and_hold() {
  game_hold || fail "the game did not stop for the picture $1"
  shot "$x11_tmp/$1.png"
  cp "$x11_dump" "$x11_tmp/$1.bmp"
  cp "$x11_dump.txt" "$x11_tmp/$1.txt"
}

# game_dump NAME: the same, and the game goes on.
game_dump() {
  game_dump_and_hold "$1"
  game_go_on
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

# wait_for_picture PICTURE GEOMETRY MAX_DIFFERING SECONDS SHOT: takes screenshots into SHOT (each of
# one frame, the game held while it is taken) until the region shows the picture, or SECONDS pass;
# then x11_differing holds the count of the last one.
wait_for_picture() {
  local picture=$1 geometry=$2 allowed=$3 limit=$(( $(x11_now_ms) + $4 * 1000 )) file=$5
  x11_differing=unknown
  while :; do
    if [ -n "$x11_dump" ]; then
      held_shot "$file" || return 1
    else
      shot "$file"
    fi
    x11_differing=$(differing_pixels "$file" "$picture" "$geometry")
    [ "$x11_differing" -le "$allowed" ] 2>/dev/null && return 0
    [ "$(x11_now_ms)" -lt "$limit" ] || return 1
    sleep 0.1
  done
}

# keep_session_pictures: the session's screenshots and the game's own pictures, kept for a look
# after a failure (in $CLIFFHOP_SESSION_SHOTS, or a folder of /tmp); prints where.
keep_session_pictures() {
  local dir=${CLIFFHOP_SESSION_SHOTS:-/tmp/cliffhop-session-failures}/$(basename "$0" .sh)
  [ -n "$x11_tmp" ] && [ -d "$x11_tmp" ] || return 0
  mkdir -p "$dir" && cp "$x11_tmp"/*.png "$x11_tmp"/*.bmp "$x11_tmp"/*.txt "$x11_tmp"/*.log "$dir"/ 2>/dev/null
  echo "pictures kept in $dir"
  [ -s "$x11_tmp/xvfb.log" ] && { echo "--- the X server's log:"; tail -5 "$x11_tmp/xvfb.log"; }
}
