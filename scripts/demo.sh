#!/usr/bin/env bash
# Builds the program, lays out a demo installation in ./demo (kept when it
# is already there) and runs the program's main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

scripts/setup-deps.sh
scripts/build.sh

DEMO="$ROOT/demo"
if [[ ! -f "$DEMO/Quelmark.Cfg/Quelmark.ini" ]]; then
    rm -rf "$DEMO"
    build/tools/ucr-demo/ucr-demo init "$DEMO"
else
    echo "Using the existing demo installation in $DEMO (remove it to start afresh)."
fi

echo
echo "Checking the installation through its configuration file:"
build/tools/ucr-demo/ucr-demo check "$DEMO"

echo
echo "Demo installation: $DEMO"
echo "  configuration:   $DEMO/Quelmark.Cfg/Quelmark.ini"
echo "  databases:       $DEMO/Quelmark.Data/"
if [[ -n "${DISPLAY:-}" ]]; then
    echo "Start the desktop program on the demo with:"
    echo "  (cd \"$DEMO\" && \"$ROOT/build/src/ucr\")"
fi
