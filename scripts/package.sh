#!/usr/bin/env bash
# Builds the Debian packages quelmark-ucr (the programs, the schema files and
# their system files) and quelmark-ucr-pg-extension (the PostgreSQL server
# extension, for the newest server installed here or the given pg_config) in
# ./build-package, and prints the paths of the two .deb files.
#
#   scripts/package.sh [PG_CONFIG]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD="$ROOT/build-package"

scripts/setup-deps.sh >&2

PG_CONFIG=${1:-$(ls -d /usr/lib/postgresql/*/bin/pg_config 2>/dev/null | sort -V | tail -1)}
if [[ -z "$PG_CONFIG" || ! -x "$PG_CONFIG" ]]; then
    echo "No pg_config found: install the PostgreSQL server headers (scripts/setup-deps.sh)" \
         "or pass its path." >&2
    exit 1
fi

# Debian's hardening flags; debug information is left out, as the packages
# ship stripped programs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
CXXFLAGS=$(sed -E 's/(^| )-g( |$)/ /' <<<"$CXXFLAGS")
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
    -DCMAKE_INSTALL_PREFIX=/usr -DUCR_BUILD_TESTS=OFF \
    -DUCR_PACKAGE_PG_EXTENSION=ON -DUCR_PG_CONFIG="$PG_CONFIG" \
    -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
# Only what the packages hold.
cmake --build "$BUILD" -j"$(nproc)" \
    --target ucr ucr-batch ucr-demo ucr-manpages qm_password_extension ucr_package_changelogs >&2

OUT="$BUILD/package"
rm -f "$OUT"/*.deb
(cd "$BUILD" && fakeroot cpack -G DEB >&2)
ls -1 "$OUT"/*.deb
