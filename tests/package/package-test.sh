#!/usr/bin/env bash
# Builds the Debian packages with scripts/package.sh and checks them: the
# control fields, the file lists, the maintainer scripts and lintian. Then
# installs them into a throw-away root (dpkg as root, dpkg-deb -x otherwise)
# and runs the installed programs there: the batch tool's help, a demo
# installation and an offense submission over it.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD

WORK=$(mktemp -d /tmp/ucr-package-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

echo "Building the packages (log: build-package/package-test.log)..."
mkdir -p build-package
if ! scripts/package.sh >"$WORK/debs" 2>build-package/package-test.log; then
    tail -40 build-package/package-test.log >&2
    echo "FAIL: scripts/package.sh" >&2
    exit 1
fi
APP_DEB=$(grep '/quelmark-ucr_[^/]*\.deb$' "$WORK/debs" || true)
EXT_DEB=$(grep '/quelmark-ucr-pg-extension_[^/]*\.deb$' "$WORK/debs" || true)
if [[ ! -f "$APP_DEB" || ! -f "$EXT_DEB" ]]; then
    echo "FAIL: scripts/package.sh did not print the paths of both packages:" >&2
    cat "$WORK/debs" >&2
    exit 1
fi

VERSION=$(sed -nE 's/^project\([^)]*VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
PG_MAJOR=$(ls -d /usr/lib/postgresql/*/bin/pg_config | sort -V | tail -1 | sed -E 's|.*/([0-9]+)/bin/.*|\1|')
SYSTEMD_DIR=lib/systemd/system

# Control fields.
check_control() { # deb package depends-pattern...
    local deb=$1 package=$2
    shift 2
    local field value
    [[ $(dpkg-deb -f "$deb" Package) == "$package" ]] || fail "$package: Package field"
    value=$(dpkg-deb -f "$deb" Version)
    [[ $value == "$VERSION-"[0-9]* ]] || fail "$package: Version $value is not $VERSION-<revision>"
    for field in Maintainer Description Architecture Section Priority; do
        [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "$package: empty $field"
    done
    value=$(dpkg-deb -f "$deb" Depends)
    for pattern in "$@"; do
        grep -Eq "(^|, )$pattern( |,|$)" <<<"$value" || fail "$package: Depends lacks $pattern: $value"
    done
}
check_control "$APP_DEB" quelmark-ucr adduser libc6 'libqt6core6' 'libqt6sql6-sqlite' 'libqt6sql6-psql'
check_control "$EXT_DEB" quelmark-ucr-pg-extension "postgresql-$PG_MAJOR" libc6 libsodium23

# File lists.
dpkg-deb -c "$APP_DEB" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' >"$WORK/app.files"
dpkg-deb -c "$EXT_DEB" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' >"$WORK/ext.files"
expect() { # list path-pattern
    grep -Eq "^$2\$" "$WORK/$1.files" || fail "$1 package lacks ${2//\\/}"
}
for program in ucr ucr-batch ucr-demo; do
    expect app "/usr/bin/$program"
done
while read -r schema; do
    expect app "/usr/share/quelmark-ucr/schema/${schema#schema/}"
done < <(find schema -name '*.sql' | sort)
expect app /usr/share/doc/quelmark-ucr/copyright
expect app /usr/share/doc/quelmark-ucr/changelog.Debian.gz
expect ext "/usr/lib/postgresql/$PG_MAJOR/lib/qm_password.so"
expect ext "/usr/share/postgresql/$PG_MAJOR/extension/qm_password.control"
expect ext "/usr/share/postgresql/$PG_MAJOR/extension/qm_password--1.0.sql"
expect ext /usr/share/doc/quelmark-ucr-pg-extension/copyright
expect ext /usr/share/doc/quelmark-ucr-pg-extension/changelog.Debian.gz
# The manual pages, desktop files, completion, units and configuration come
# with dist/, once its CMakeLists.txt is there.
DIST=false
[[ -f dist/CMakeLists.txt ]] && DIST=true
if $DIST; then
    for program in ucr ucr-batch ucr-demo; do
        expect app "/usr/share/man/man1/$program\\.1\\.gz"
    done
    expect app '/usr/share/applications/com\.quelmark\.ucr\.desktop'
    expect app '/usr/share/icons/hicolor/scalable/apps/[^/]+\.svg'
    expect app '/usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/[^/]+\.png'
    expect app '/usr/share/metainfo/com\.quelmark\.ucr\.metainfo\.xml'
    expect app /usr/share/bash-completion/completions/ucr-batch
fi
if $DIST && [[ -d dist/systemd ]]; then
    expect app "/$SYSTEMD_DIR/[^/]+\\.service"
    expect app "/$SYSTEMD_DIR/[^/]+\\.timer"
    expect app '/usr/libexec/quelmark-ucr/[^/]+'
fi
if $DIST && [[ -d dist/etc ]]; then
    expect app /etc/quelmark/Quelmark.ini
fi
# Nothing outside the system's own places, nothing from the build machine.
while read -r line; do
    fail "unexpected path: $line"
done < <(grep -Ev '^/(usr|etc|lib/systemd)(/|$)|^/(lib)?$' "$WORK/app.files" "$WORK/ext.files"
         grep -E '^/usr/local|build' "$WORK/app.files" "$WORK/ext.files")

# Maintainer scripts: every file under /etc is a conffile; the service
# account is created; nothing is enabled or started.
dpkg-deb -e "$APP_DEB" "$WORK/control"
touch "$WORK/control/conffiles"
while read -r file; do
    grep -qx "$file" "$WORK/control/conffiles" || fail "$file is not a conffile"
done < <(dpkg-deb -c "$APP_DEB" | awk '$1 !~ /^d/ {print $6}' | sed -n 's|^\./etc/|/etc/|p')
stubs="$WORK/stubs"
mkdir -p "$stubs"
for tool in adduser getent systemctl deb-systemd-helper deb-systemd-invoke invoke-rc.d; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n[ %s != getent ]\n' \
        "$tool" "$WORK" "$tool" >"$stubs/$tool"
    chmod 755 "$stubs/$tool"
done
PATH="$stubs:$PATH" sh -e "$WORK/control/postinst" configure ||
    fail "postinst configure ended with status $?"
grep -Eq '^adduser --system .*--group.* quelmark-ucr$' "$WORK/calls" ||
    fail "postinst does not create the system account quelmark-ucr: $(cat "$WORK/calls")"
if grep -Eq '(systemctl|deb-systemd-[a-z]+|invoke-rc.d) .*(enable|start|restart)' "$WORK/calls"; then
    fail "a maintainer script enables or starts a unit: $(cat "$WORK/calls")"
fi
for script in "$WORK"/control/{preinst,postinst,prerm,postrm}; do
    [[ -f $script ]] || continue
    if grep -v '^[[:space:]]*#' "$script" | grep -Eq '\b(enable|start)\b'; then
        fail "$(basename "$script") enables or starts a unit"
    fi
done

# Lintian, with the packages' own overrides. Until dist/ brings the manual
# pages and the configuration file, their absence is expected.
suppress=()
$DIST || suppress+=(no-manual-page)
$DIST && [[ -d dist/etc ]] || suppress+=(control-file-is-empty)
lintian_args=(--fail-on error,warning)
if ((${#suppress[@]})); then
    lintian_args+=(--suppress-tags "$(IFS=,; echo "${suppress[*]}")")
fi
if ! lintian "${lintian_args[@]}" "$APP_DEB" "$EXT_DEB" >"$WORK/lintian" 2>&1; then
    grep -v '^running with root' "$WORK/lintian" >&2
    fail "lintian reports errors or warnings"
fi

# Installation into a throw-away root.
INST="$WORK/root"
mkdir -p "$INST/var/lib/dpkg/info" "$INST/var/lib/dpkg/updates"
touch "$INST/var/lib/dpkg/status"
if [[ $(id -u) -eq 0 ]]; then
    # Unpacked only: the maintainer scripts would run chrooted in an empty root
    # (they are checked above with stubs).
    dpkg --root="$INST" --force-depends --unpack "$APP_DEB" "$EXT_DEB" >"$WORK/dpkg.log" 2>&1 ||
        { cat "$WORK/dpkg.log" >&2; fail "dpkg --unpack into $INST"; }
    for package in quelmark-ucr quelmark-ucr-pg-extension; do
        dpkg --root="$INST" -s "$package" 2>/dev/null | grep -q '^Version: '"$VERSION-" ||
            fail "$package is not registered in the throw-away root"
    done
else
    dpkg-deb -x "$APP_DEB" "$INST"
    dpkg-deb -x "$EXT_DEB" "$INST"
fi
for program in ucr ucr-batch ucr-demo; do
    binary="$INST/usr/bin/$program"
    [[ -x $binary ]] || { fail "$program is not installed"; continue; }
    if readelf -d "$binary" | grep -Eq 'R(UN)?PATH'; then
        fail "$program carries a library path"
    fi
    if LD_LIBRARY_PATH= ldd "$binary" | grep -q 'not found'; then
        fail "$program lacks a shared library"
    fi
done
nm -D "$INST/usr/lib/postgresql/$PG_MAJOR/lib/qm_password.so" 2>/dev/null | grep -q Pg_magic_func ||
    fail "qm_password.so is not a PostgreSQL module"

export QT_QPA_PLATFORM=offscreen HOME="$WORK/home"
mkdir -p "$HOME"
BIN="$INST/usr/bin"
if ! "$BIN/ucr-batch" --help >"$WORK/help" 2>&1; then
    cat "$WORK/help" >&2
    fail "ucr-batch --help"
fi
grep -q offense "$WORK/help" || fail "ucr-batch --help does not name the offense command"
DEMO="$WORK/demo"
if "$BIN/ucr-demo" init "$DEMO" --offenses 300 --arrests 100 >"$WORK/demo.log" 2>&1; then
    YEAR=$(($(date +%Y) - 1))
    if REPORT=$("$BIN/ucr-batch" --config "$DEMO/Quelmark.Cfg/Quelmark.ini" offense \
            --from "$YEAR-01-01" --to "$YEAR-12-31" 2>"$WORK/offense.log"); then
        [[ $REPORT =~ ^[0-9]+$ ]] || fail "the offense run printed no report number: $REPORT"
    else
        cat "$WORK/offense.log" >&2
        fail "the installed ucr-batch's offense run"
    fi
else
    cat "$WORK/demo.log" >&2
    fail "ucr-demo init"
fi

if ((failures)); then
    echo "Package test: $failures failure(s)." >&2
    exit 1
fi
echo "Package test passed: $(basename "$APP_DEB") $(basename "$EXT_DEB")"
