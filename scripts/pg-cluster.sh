#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, on a free loopback port.
#   pg-cluster.sh start DIR   -> prints the port; the cluster runs as user postgres
#   pg-cluster.sh stop DIR
set -euo pipefail
action=$1
dir=$2
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

# Says on stderr why the cluster did not start, with the logs it left, and fails.
give_up() {
  echo "pg-cluster.sh: $1" >&2
  for log in "$dir/initdb.log" "$dir/pg_ctl.log" "$dir/server.log"; do
    if [ -s "$log" ]; then
      echo "----- $log (last 40 lines) -----" >&2
      tail -n 40 "$log" >&2
    fi
  done
  exit 1
}

case "$action" in
  start)
    [ -n "$PGBIN" ] && [ -x "$PGBIN/initdb" ] || { echo "pg-cluster.sh: no PostgreSQL server programs under /usr/lib/postgresql" >&2; exit 1; }
    mkdir -p "$dir" || give_up "cannot create $dir"
    if [ "$(id -u)" -eq 0 ]; then
      chown postgres:postgres "$dir" || give_up "cannot give $dir to the postgres user"
    fi
    # A Chinese ICU collation, as a restaurant's server has: a result that
    # depends on the server's text order fails the suite.
    as_postgres "$PGBIN/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
      --locale-provider=icu --icu-locale=zh >"$dir/initdb.log" 2>&1 \
      || give_up "initdb failed"
    port=$(free_port) || give_up "no free port"
    as_postgres "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
      start >"$dir/pg_ctl.log" 2>&1 \
      || give_up "the server did not start on port $port"
    echo "$port"
    ;;
  stop)
    as_postgres "$PGBIN/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
