#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
# Safe to run again: only missing packages are installed.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins
    libgl-dev libsodium-dev libsqlite3-dev libpq-dev libgtest-dev googletest
    postgresql postgresql-contrib
    # headers to build the server extension qm_password (scripts/install-pg-extension.sh)
    postgresql-server-dev-15
    fonts-liberation sqlite3 xvfb xauth
    # the formatting check of the C++ files
    clang-format
    # pdftotext and pdftoppm read printed pages back in the tests
    poppler-utils
    # error reports: encrypted zip archives, sending by mail, HTTP and FTP,
    # the desktop's mail program; the tests' loopback HTTP and SMTP servers
    libzip-dev libcurl4-openssl-dev xdg-utils python3
    # manual pages from scdoc, checked with man and groff; the desktop entry,
    # AppStream data and bash completion and their checks
    scdoc man-db groff-base desktop-file-utils appstream bash-completion
    # Debian packages (scripts/package.sh) and their checks
    dpkg-dev fakeroot lintian file ccache
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        # Server headers of the installed server's version: newer ones would
        # upgrade the server under clusters that are running.
        if [[ $p == postgresql-server-dev-* ]]; then
            server_version=$(dpkg-query -W -f='${Version}' "postgresql-${p##*-}" 2>/dev/null || true)
            [[ -n $server_version ]] && p="$p=$server_version"
        fi
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Run this script as root (or install them with apt-get)." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    if ! apt-get install -y -q --no-install-recommends "${missing[@]}"; then
        # The installed server's version may be gone from the archive.
        echo "Retrying with the newest versions; restart running PostgreSQL servers afterwards." >&2
        apt-get install -y -q --no-install-recommends "${missing[@]%%=*}"
    fi
fi
