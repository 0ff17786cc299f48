# Sourced by scripts/test and scripts/bench: starts a throwaway PostgreSQL
# server on 127.0.0.1, exports SK_PG_HOST/SK_PG_PORT/SK_PG_USER for the
# programs that use it, and stops and removes it when the script exits.
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
pgdir=$(mktemp -d /tmp/sk-pg.XXXXXX)
port=$(( 20000 + RANDOM % 20000 ))
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$pgdir"
  as_pg=(runuser -u postgres --)
fi
stop_pg() {
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap stop_pg EXIT

pg_user=$([ "$(id -u)" -eq 0 ] && echo postgres || id -un)
"${as_pg[@]}" "$pgbin/initdb" -D "$pgdir/data" -E UTF8 --locale=C.UTF-8 -A trust -U "$pg_user" >/dev/null
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
  -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
export SK_PG_HOST=127.0.0.1 SK_PG_PORT=$port SK_PG_USER=$pg_user
