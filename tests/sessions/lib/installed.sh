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
