#!/usr/bin/env bash
# The Debian package: it lists the expected paths and nothing outside the standard ones, depends
# on the libraries the programs link (SDL 2's, not SDL 1.2's) and on the font, passes lintian without an error and the
# AppStream tree check, and the game unpacked from it starts from an unrelated folder, makes the
# player's folder and quits cleanly, writing nothing under the unpacked root.
# Usage: bash deb_package.sh PACKAGE.deb   (scripts/package.sh makes it; ./test runs both)
set -u
deb=$(readlink -f "${1:?usage: deb_package.sh PACKAGE.deb}")
. "$(dirname "$0")/sessions/lib/installed.sh"
work=$(mktemp -d /tmp/cliffhop-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dpkg-deb --contents "$deb" >"$work/contents" || fail "dpkg-deb --contents"
awk '{ print $6 }' "$work/contents" | sed 's|^\./|/|; s|/$||' | LC_ALL=C sort >"$work/paths"
for path in /usr/games/cliffhop /usr/games/cliffhop-replay /usr/games/cliffhop-server \
            /usr/share/man/man6/cliffhop-server.6.gz /usr/lib/systemd/system/cliffhop-server.service \
            /usr/share/applications/cliffhop.desktop /usr/share/mime/packages/cliffhop.xml \
            /usr/share/man/man6/cliffhop.6.gz /usr/share/man/man6/cliffhop-replay.6.gz \
            /usr/share/doc/cliffhop/copyright /usr/share/doc/cliffhop/changelog.gz \
            /usr/share/games/cliffhop/Images/Title.bmp /usr/share/games/cliffhop/font/Digirtu_.ttf \
            /usr/share/games/cliffhop/musicdir.cfg /usr/share/games/cliffhop/bscript \
            /usr/share/games/cliffhop/sounds /usr/share/games/cliffhop/music \
            /usr/share/icons/hicolor/scalable/apps/cliffhop.svg \
            /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/cliffhop.png; do
  grep -qx "$path" "$work/paths" || fail "the package lacks $path"
done
grep -qx '/usr/share/metainfo/[^/]*\.metainfo\.xml' "$work/paths" || fail "the package has no AppStream file"
outside=$(grep -v -e '^/usr$' -e '^/usr/games\(/\|$\)' -e '^/usr/share$' -e '^/usr/lib\(/systemd\(/system\(/cliffhop-server.service\)\?\)\?\)\?$' \
  -e '^/usr/share/\(games\|applications\|metainfo\|icons\|man\|doc\|mime\)\(/\|$\)' "$work/paths")
[ -z "$outside" ] || fail "files outside the standard paths: $outside"
grep -q 'font/Digirtu_.ttf -> \.\./\.\./\.\./fonts/truetype/play/Play-Bold.ttf$' "$work/contents" ||
  fail "the font is not a relative link to the fonts-play font"

depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-play libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libc6 libstdc++6 \
               libmicrohttpd12 libsqlite3-0 libpq5 libnettle8 libcurl4; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" || fail "Depends lacks $package: $depends"
done
# The shipped game is the SDL 2 one: nothing of SDL 1.2 is needed.
printf '%s\n' "$depends" | grep -q 'libsdl1\.2\|libsdl-' && fail "Depends names SDL 1.2: $depends"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in the games section"

lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
grep '^[EW]:' "$work/lintian.txt"

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
appstreamcli validate-tree --no-net "$root" >"$work/appstream.txt" 2>&1 || fail "appstreamcli validate-tree: $(cat "$work/appstream.txt")"
# The package depends on fonts-play: in the unpacked root its font is where the package expects it.
mkdir -p "$root/usr/share/fonts/truetype"
ln -s /usr/share/fonts/truetype/play "$root/usr/share/fonts/truetype/play"
[ -f "$root/usr/share/games/cliffhop/font/Digirtu_.ttf" ] || fail "the font link leads nowhere in the unpacked root"
# The menu entry opens replay files, and the desktop's database names their type from the header,
# whatever the file is called.
desktop-file-validate "$root/usr/share/applications/cliffhop.desktop" >"$work/desktop.txt" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.txt")"
grep -qx 'MimeType=application/x-cliffhop-replay;' "$root/usr/share/applications/cliffhop.desktop" ||
  fail "the menu entry names no replay type"
grep -q '^Exec=cliffhop %f$' "$root/usr/share/applications/cliffhop.desktop" || fail "the menu entry takes no file"
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database on the package's type"
cp "$(dirname "$0")/../docs/climb.replay" "$work/sent-by-a-friend"
head -c 1052 /dev/zero >"$work/zeros"
for file in sent-by-a-friend zeros; do
  type=$(XDG_DATA_DIRS="$work:/usr/share" XDG_DATA_HOME="$work/none" gio info -a standard::content-type "$work/$file" |
    sed -n 's/^ *standard::content-type: //p')
  want=application/x-cliffhop-replay
  [ "$file" = zeros ] && want=application/octet-stream
  [ "$type" = "$want" ] || fail "$file has the type $type, not $want"
done

check_installed_start "$root/usr/games/cliffhop" "$root" "$root/usr/share/games/cliffhop" "$work/run" ||
  failures=$((failures + 1))
check_installed_server "$root/usr/games/cliffhop-server" "$work/run" || failures=$((failures + 1))

[ "$failures" = 0 ] && echo "PASS: $(basename "$deb"): contents, dependencies, lintian, unpacked and started"
exit $((failures > 0))
