#!/usr/bin/env bash
# The PostgreSQL 15 the server's tests run against: `postgres.sh start FILE` makes a cluster in a
# new temporary folder, owned by an unprivileged user (nobody, when run as root), listening only on
# a Unix socket in that folder, and writes the libpq connection words to FILE; `postgres.sh stop
# FILE` stops it and removes the folder.
set -euo pipefail
action=${1:?usage: postgres.sh start|stop FILE}
file=${2:?usage: postgres.sh start|stop FILE}
bin=/usr/lib/postgresql/15/bin
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

if [ "$action" = stop ]; then
  [ -f "$file.dir" ] || exit 0
  dir=$(cat "$file.dir")
  as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir" "$file" "$file.dir"
  exit 0
fi

[ -x "$bin/initdb" ] || { echo "postgres.sh: no PostgreSQL 15 in $bin (the postgresql-15 package)" >&2; exit 1; }
"$0" stop "$file"
# A short path of its own: the socket's path must fit in 107 bytes.
dir=$(mktemp -d /tmp/cliffhop-pg-XXXXXX)
[ "$(id -u)" = 0 ] && chown nobody "$dir"
echo "$dir" >"$file.dir"
as_owner "$bin/initdb" -D "$dir/data" -U cliffhop --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
# The tests make many small databases and commit often; fsync stays on, as a real one has it.
as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-k $dir -c listen_addresses= -c max_connections=300 -c shared_buffers=32MB" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 1; }
echo "host=$dir user=cliffhop" >"$file"
echo "postgres.sh: PostgreSQL 15 on $dir"
