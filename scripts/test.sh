#!/usr/bin/env bash
# Builds the project and runs every test, on SQLite and on a throw-away
# PostgreSQL cluster that this script starts on a loopback port and always
# stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

scripts/setup-deps.sh
scripts/build.sh
scripts/check-format.sh
# The schema needs the password extension in the server installation.
scripts/install-pg-extension.sh

PG_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
PG_PORT=${UCR_TEST_PG_PORT:-54329}
PG_DIR=$(mktemp -d /tmp/ucr-pgtest.XXXXXX)
chmod 755 "$PG_DIR"

as_postgres() {
    if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
    as_postgres "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
}
trap stop_cluster EXIT

[[ $(id -u) -eq 0 ]] && chown postgres "$PG_DIR"
as_postgres "$PG_BIN/initdb" -D "$PG_DIR/data" -U postgres -A trust -E UTF8 >"$PG_DIR/initdb.log" 2>&1 ||
    { cat "$PG_DIR/initdb.log"; exit 1; }
as_postgres "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w \
    -o "-p $PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null ||
    { cat "$PG_DIR/server.log"; exit 1; }

export UCR_TEST_PG="host=127.0.0.1 port=$PG_PORT user=postgres"
export QT_QPA_PLATFORM=offscreen

cd "$ROOT/build"
ctest --output-on-failure -j2

# The Debian packages, built, inspected and run from a throw-away root.
"$ROOT/tests/package/package-test.sh"
