#!/usr/bin/env bash
# Builds the PostgreSQL extension qm_password (Argon2id password hashes for
# the suite's login functions) and installs it into the PostgreSQL server
# installation on this machine; the database schema needs it on PostgreSQL.
#
#   scripts/install-pg-extension.sh [PG_CONFIG]
#
# PG_CONFIG defaults to the pg_config of the newest server installed under
# /usr/lib/postgresql. Needs the server headers (Debian: postgresql-server-dev-<n>,
# installed by scripts/setup-deps.sh) and libsodium-dev. Installing needs root;
# nothing is written when the installed files are already up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SRC="$ROOT/pg_extension/qm_password"

PG_CONFIG=${1:-$(ls -d /usr/lib/postgresql/*/bin/pg_config 2>/dev/null | sort -V | tail -1)}
if [[ -z "$PG_CONFIG" || ! -x "$PG_CONFIG" ]]; then
    echo "No pg_config found: install the PostgreSQL server headers (Debian package" >&2
    echo "postgresql-server-dev-<version>, see scripts/setup-deps.sh) or pass its path." >&2
    exit 1
fi
if [[ ! -f "$("$PG_CONFIG" --pgxs)" ]]; then
    echo "$PG_CONFIG has no PGXS: install the Debian package" \
         "postgresql-server-dev-$("$PG_CONFIG" --version | sed -E 's/[^0-9]*([0-9]+).*/\1/')." >&2
    exit 1
fi

BUILD=$(mktemp -d /tmp/qm_password-build.XXXXXX)
trap 'rm -rf "$BUILD"' EXIT
cp "$SRC"/Makefile "$SRC"/*.c "$SRC"/*.control "$SRC"/*.sql "$BUILD"/
# The source path is mapped away so that equal sources give an equal library.
make -s -C "$BUILD" PG_CONFIG="$PG_CONFIG" PG_CFLAGS="-ffile-prefix-map=$BUILD=qm_password" >/dev/null

LIBDIR=$("$PG_CONFIG" --pkglibdir)
SHAREDIR=$("$PG_CONFIG" --sharedir)/extension
up_to_date=true
for pair in "qm_password.so:$LIBDIR" "qm_password.control:$SHAREDIR" "qm_password--1.0.sql:$SHAREDIR"; do
    file=${pair%%:*}
    dir=${pair#*:}
    cmp -s "$BUILD/$file" "$dir/$file" || up_to_date=false
done
if $up_to_date; then
    echo "The PostgreSQL extension qm_password is installed and up to date ($LIBDIR)."
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "The PostgreSQL extension qm_password is missing or out of date in $LIBDIR." >&2
    echo "Run this script as root to install it: sudo $0" >&2
    exit 1
fi
make -s -C "$BUILD" PG_CONFIG="$PG_CONFIG" PG_CFLAGS="-ffile-prefix-map=$BUILD=qm_password" install >/dev/null
echo "Installed the PostgreSQL extension qm_password into $LIBDIR and $SHAREDIR."
