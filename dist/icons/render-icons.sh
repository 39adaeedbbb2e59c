#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from its SVG (needs
# librsvg2-bin). The inner rim is left out below 48 px, where it would only
# blur the edge. Run after changing the SVG and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")"
svg=com.quelmark.ucr.svg
small=$(mktemp --suffix=.svg)
trap 'rm -f "$small"' EXIT
sed '/id="rim"/d' "$svg" >"$small"
for size in 16 22 24 32 48 64 128 256; do
    source=$svg
    ((size < 48)) && source=$small
    mkdir -p "png/$size"
    rsvg-convert --width "$size" --height "$size" "$source" --output "png/$size/com.quelmark.ucr.png"
done
