#!/usr/bin/env bash
# Session: `cmake --install` into a temporary prefix puts every file in its place; the menu entry,
# the AppStream metadata, the manual pages and the icons pass their checks; the installed game,
# started from an unrelated folder with HOME in a temporary folder, makes the player's folder,
# quits cleanly on a quit request and writes nothing under the prefix; the installed replay tool
# finds the player's replay from anywhere.
# Usage: bash install.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: install.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/lib/installed.sh"
work=$(mktemp -d /tmp/cliffhop-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }

data="$prefix/share/games/cliffhop"
for path in games/cliffhop games/cliffhop-replay games/cliffhop-server share/applications/cliffhop.desktop \
            share/man/man6/cliffhop.6.gz share/man/man6/cliffhop-replay.6.gz share/man/man6/cliffhop-server.6.gz \
            lib/systemd/system/cliffhop-server.service share/doc/cliffhop/copyright \
            share/games/cliffhop/Images/Title.bmp share/games/cliffhop/font/Digirtu_.ttf \
            share/games/cliffhop/musicdir.cfg share/icons/hicolor/scalable/apps/cliffhop.svg; do
  [ -f "$prefix/$path" ] || fail "$path is not installed (or is not a file)"
done
for dir in bscript sounds music; do
  [ -n "$(ls "$data/$dir" 2>/dev/null)" ] || fail "no $dir in the installed data"
done
[ -x "$prefix/games/cliffhop" ] || fail "the game is not executable"
[ ! -e "$data/.assets-stamp" ] || fail "the build's stamp file was installed"
# The game data is the build's, byte for byte; only the font is a link to the system's copy.
diff -r -x .assets-stamp -x font "$build/game" "$data" >/dev/null || fail "the installed data differ from the build's"
cmp -s "$data/font/Digirtu_.ttf" "$build/game/font/Digirtu_.ttf" || fail "the installed font is not the game's font"

metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} = 1 ] && [ -f "${metainfo[0]}" ] || fail "expected one AppStream file: ${metainfo[*]}"
desktop-file-validate "$prefix/share/applications/cliffhop.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">cliffhop.desktop</launchable>' "${metainfo[0]}" ||
  fail "the AppStream file does not name the menu entry"
grep -q '<image[^>]*>https://[^<]*\.png</image>' "${metainfo[0]}" || fail "the AppStream file has no screenshot"
grep -qx 'Exec=cliffhop %f' "$prefix/share/applications/cliffhop.desktop" || fail "the menu entry does not start cliffhop"
grep -qx 'MimeType=application/x-cliffhop-replay;' "$prefix/share/applications/cliffhop.desktop" ||
  fail "the menu entry does not open replay files"
grep -q 'type="application/x-cliffhop-replay"' "$prefix/share/mime/packages/cliffhop.xml" ||
  fail "the install has no type for replay files"
grep -qx 'Icon=cliffhop' "$prefix/share/applications/cliffhop.desktop" || fail "the menu entry has no icon"
for page in cliffhop cliffhop-replay cliffhop-server; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.6: $warnings"
  for section in OPTIONS FILES 'EXIT STATUS'; do
    zcat "$prefix/share/man/man6/$page.6.gz" | grep -q "^\.SH \"\\?$section" || fail "$page.6 has no $section"
  done
done
zcat "$prefix/share/man/man6/cliffhop.6.gz" | grep -q '^\.SH CONTROLS' || fail "cliffhop.6 has no CONTROLS"

# Icons: every size the menu asks for, the size it claims, and the scalable one draws the same picture.
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/cliffhop.png"
  got=$(identify -format '%w %h %[channels]' "$png" 2>/dev/null)
  [ "$got" = "$size $size srgba" ] || fail "icon ${size}x${size}: $got"
done
rsvg-convert -w 64 -h 64 "$prefix/share/icons/hicolor/scalable/apps/cliffhop.svg" -o "$work/svg64.png" ||
  fail "the scalable icon does not render"
rmse=$(compare -metric RMSE "$work/svg64.png" "$prefix/share/icons/hicolor/64x64/apps/cliffhop.png" null: 2>&1 |
  sed 's/.*(\(.*\)).*/\1/')
awk -v e="$rmse" 'BEGIN { exit !(e < 0.05) }' || fail "the scalable icon differs from the 64 px one (RMSE $rmse)"

# The installed game, started as a player starts it.
check_installed_start "$prefix/games/cliffhop" "$prefix" "$data" "$work/run" || failures=$((failures + 1))

# The replay tool finds the data and a replay in the player's folder from anywhere.
tree_listing "$prefix" >"$work/before-tool"
write_short_replay "$work/run/home/.local/share/cliffhop/replay-short"
(cd "$work/run/elsewhere" && env -u XDG_DATA_HOME HOME="$work/run/home" SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy "$prefix/games/cliffhop-replay" verify replay-short >"$work/tool.txt" 2>&1) ||
  fail "cliffhop-replay verify: $(cat "$work/tool.txt")"
grep -q 'replay-short: OK' "$work/tool.txt" || fail "cliffhop-replay verify: $(cat "$work/tool.txt")"
tree_listing "$prefix" | diff "$work/before-tool" - >/dev/null || fail "the replay tool wrote under the prefix"

# The installed world table server plays a game with the installed data, and writes nothing under
# the prefix either.
check_installed_server "$prefix/games/cliffhop-server" "$work/run" || failures=$((failures + 1))
tree_listing "$prefix" | diff "$work/before-tool" - >/dev/null || fail "the server wrote under the prefix"
[ -z "$(ls -A "$work/run/elsewhere")" ] || fail "the replay tool wrote into the folder it was started from"

[ "$failures" = 0 ] && echo "PASS: installed, validated, started from elsewhere and quit"
exit $((failures > 0))
