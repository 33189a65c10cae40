# Shared by the install session and the package check: an installed game started the way a player
# starts it, from a folder that has nothing to do with it, with its own HOME.

# A listing of everything under a folder (names, kinds, sizes, times, link targets): equal
# listings before and after a run mean the run wrote nothing there.
tree_listing() {
  find "$1" -printf '%p %y %s %T@ %l\n' | LC_ALL=C sort
}

# installed_run PROGRAM WORK: runs PROGRAM (dummy drivers) in WORK/elsewhere with HOME=WORK/home
# and XDG_DATA_HOME unset, asks it to quit once its start-up has made the player's folder, and sets
# installed_status to its exit status (or "hung"). Its output is in WORK/stdout and WORK/stderr.
installed_run() {
  local program=$1 work=$2 pid
  mkdir -p "$work/home" "$work/elsewhere"
  (cd "$work/elsewhere" &&
    exec env -u XDG_DATA_HOME HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "$program" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
  # This line comes after SDL is up, so from then on SIGTERM arrives as the window's quit request;
  # the high-score folder is made late in the start-up, when the player's folder is all there.
  local limit=$((SECONDS + 60))
  until { grep -q 'Serial Cable' "$work/stdout" 2>/dev/null &&
          [ -d "$work/home/.local/share/cliffhop/HiScore" ]; } || [ $SECONDS -ge $limit ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null
  limit=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $limit ]; do
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    installed_status=hung
  else
    wait "$pid"
    installed_status=$?
  fi
}

# check_installed_start PROGRAM ROOT DATA WORK: installed_run, then what a player must find: exit
# status 0, their folder made with a 100-byte settings file and links into DATA, nothing left in
# the folder they started from, and nothing written under ROOT. Prints each failure; returns 1 on any.
check_installed_start() {
  local program=$1 root=$2 data=$3 work=$4 bad=0
  local player="$work/home/.local/share/cliffhop"
  mkdir -p "$work"
  tree_listing "$root" >"$work/root-before"
  installed_run "$program" "$work"
  [ "$installed_status" = 0 ] || { echo "FAIL: exit status $installed_status"; bad=1; }
  local size
  size=$(stat -c %s "$player/Cliffhop.cfg" 2>/dev/null || echo missing)
  [ "$size" = 100 ] || { echo "FAIL: $player/Cliffhop.cfg is $size bytes, not 100"; bad=1; }
  [ -d "$player/HiScore" ] || { echo "FAIL: no high-score folder in $player"; bad=1; }
  local entry
  for entry in Images font bscript sounds music musicdir.cfg; do
    [ "$(readlink -f "$player/$entry")" = "$(readlink -f "$data/$entry")" ] ||
      { echo "FAIL: $player/$entry is not a link to $data/$entry"; bad=1; }
  done
  [ -z "$(ls -A "$work/elsewhere")" ] || { echo "FAIL: the game wrote into the folder it was started from"; bad=1; }
  tree_listing "$root" >"$work/root-after"
  diff "$work/root-before" "$work/root-after" >"$work/root-diff" ||
    { echo "FAIL: the game wrote under $root:"; head -20 "$work/root-diff"; bad=1; }
  if [ $bad = 1 ]; then
    echo "--- stdout:"; head -20 "$work/stdout"; echo "--- stderr:"; head -20 "$work/stderr"
  fi
  return $bad
}

# A replay of 8 frames (5 of thrust, 3 of nothing) in Arcade Hard, as a game quit that early leaves
# it: header (format 1, seed 7, score 0, height 0, name, mode 2, skill 1, the default gravities),
# then one input block.
write_short_replay() {
  { printf '\1\0\0\0\7\0\0\0\0\0\0\0\0\0\0\0INSTALL\0\2\0\0\0\1\0\0\0\0\0\0\0\075\012\0\0\0\0\0\0\314\014\0\0\0\0\0\0'
    printf '\5\1\3\0'; head -c 996 /dev/zero; } >"$1"
}

# One HTTP request over bash's own /dev/tcp: METHOD PATH [BODY_FILE]; prints the answer, head and body.
http_request() {
  local port=$1 method=$2 path=$3 body=${4:-}
  local length=0
  [ -n "$body" ] && length=$(stat -c %s "$body")
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf '%s %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: %s\r\n\r\n' \
    "$method" "$path" "$length" >&3
  [ -n "$body" ] && cat "$body" >&3
  timeout 10 cat <&3
  exec 3>&-
}

# The installed world table server starts with the installed game data, answers on a free port,
# plays a game sent to it and ranks it, and stops on SIGTERM. Usage: check_installed_server PROGRAM WORK
check_installed_server() {
  local program=$1 work=$2/server port="" id state="" i
  mkdir -p "$work/home"
  write_short_replay "$work/game.replay"
  HOME="$work/home" XDG_DATA_HOME= "$program" --listen 127.0.0.1:0 --workers 1 --timeout 20 2>"$work/log" &
  local pid=$!
  for i in $(seq 1 300); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/log")
    [ -n "$port" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "FAIL: the installed server did not start: $(cat "$work/log")"
    kill "$pid" 2>/dev/null
    return 1
  fi
  id=$(sha256sum "$work/game.replay" | cut -c1-64)
  http_request "$port" POST /api/games "$work/game.replay" | grep -q '"state":"pending"' ||
    { echo "FAIL: the installed server did not take a game"; kill "$pid"; return 1; }
  for i in $(seq 1 300); do
    state=$(http_request "$port" GET "/api/games/$id" | sed -n 's/.*"state":"\([a-z]*\)".*/\1/p')
    [ "$state" = pending ] || break
    sleep 0.1
  done
  http_request "$port" GET /api/tables/arcade/hard | grep -q "\"id\":\"$id\"" || state="$state, not in its table"
  kill "$pid"
  wait "$pid" || { echo "FAIL: the installed server did not stop cleanly: $(cat "$work/log")"; return 1; }
  [ -f "$work/home/.local/share/cliffhop-server/world.sqlite" ] || { echo "FAIL: no table in the server's data folder"; return 1; }
  [ "$state" = verified ] || { echo "FAIL: the installed server's game is $state: $(cat "$work/log")"; return 1; }
}
