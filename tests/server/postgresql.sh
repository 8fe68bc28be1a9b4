#!/usr/bin/env bash
# A private PostgreSQL server for the tests: "start DIR" makes a new cluster in DIR,
# listening only on a socket in DIR, and prints the address the tests read from
# ZAVREX_TEST_POSTGRESQL; "stop DIR" stops it. Runs initdb as "postgres" when started as
# root, as the calling user otherwise. "crash DIR" stops it as a crash would (immediate
# shutdown, no checkpoint); "resume DIR" starts that cluster again, through crash recovery.
set -euo pipefail

BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$BIN/initdb" ] || { echo "PostgreSQL server programs not found (package postgresql)" >&2; exit 1; }
PORT=54329

as_owner() {
    if [ "$(id -u)" = 0 ]; then
        su postgres -s /bin/sh -c "$*"
    else
        sh -c "$*"
    fi
}

serve() {
    as_owner "'$BIN/pg_ctl' -D '$1/data' -l '$1/server.log' -w -o \"-k '$1' -p $PORT -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200\" start" >/dev/null
}

case "${1:-}" in
start)
    DIR=$2
    mkdir -p "$DIR"
    [ "$(id -u)" = 0 ] && chown postgres "$DIR"
    as_owner "'$BIN/initdb' -D '$DIR/data' -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync" >"$DIR/initdb.log"
    # Passwords are checked for one role, so that the password prompt meets a real server.
    {
        echo "local all zavrex_pw scram-sha-256"
        echo "local all all trust"
    } >"$DIR/data/pg_hba.conf"
    serve "$DIR"
    echo "postgresql://postgres@/postgres?host=$DIR&port=$PORT"
    ;;
crash)
    DIR=$2
    as_owner "'$BIN/pg_ctl' -D '$DIR/data' -m immediate -w stop" >/dev/null
    ;;
resume)
    serve "$2"
    ;;
stop)
    DIR=$2
    [ -d "$DIR/data" ] && as_owner "'$BIN/pg_ctl' -D '$DIR/data' -m fast -w stop" >/dev/null || true
    ;;
*)
    echo "usage: $0 start|stop|crash|resume DIR" >&2
    exit 2
    ;;
esac
