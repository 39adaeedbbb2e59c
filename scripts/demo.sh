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

# The main job: an offense submission over the demo records, which cover
# the last full calendar year.
INI="$DEMO/Quelmark.Cfg/Quelmark.ini"
YEAR=$(( $(date +%Y) - 1 ))
BATCH="$ROOT/build/tools/ucr-batch/ucr-batch"
COUNTERS=$(mktemp)
trap 'rm -f "$COUNTERS"' EXIT
echo
echo "Offense submission for $YEAR-01-01 to $YEAR-12-31, all agencies:"
status=0
REPORT=$("$BATCH" --config "$INI" offense --from "$YEAR-01-01" --to "$YEAR-12-31" 2>"$COUNTERS") || status=$?
sed 's/^/  /' "$COUNTERS"
if [[ $status -ne 0 ]]; then
    echo "The offense submission ended with exit status $status." >&2
    exit "$status"
fi
echo "  report number: $REPORT"

# And an arrest submission over the same year.
echo
echo "Arrest submission for $YEAR-01-01 to $YEAR-12-31, all agencies:"
status=0
ARREST_REPORT=$("$BATCH" --config "$INI" arrest --from "$YEAR-01-01" --to "$YEAR-12-31" 2>"$COUNTERS") || status=$?
sed 's/^/  /' "$COUNTERS"
if [[ $status -ne 0 ]]; then
    echo "The arrest submission ended with exit status $status." >&2
    exit "$status"
fi
echo "  report number: $ARREST_REPORT"

# The printed offense and arrest submission forms and the arrestee listing of the year.
PRINTS="$DEMO/print"
mkdir -p "$PRINTS"
echo
echo "Printed pages:"
status=0
"$BATCH" --config "$INI" print --report "$REPORT" --pdf "$PRINTS/offense-submission-$REPORT.pdf" 2>"$COUNTERS" &&
    "$BATCH" --config "$INI" print --report "$ARREST_REPORT" \
        --pdf "$PRINTS/arrest-submission-$ARREST_REPORT.pdf" 2>>"$COUNTERS" &&
    "$BATCH" --config "$INI" arrestees --from "$YEAR-01-01" --to "$YEAR-12-31" \
        --pdf "$PRINTS/arrestees-$YEAR.pdf" 2>>"$COUNTERS" || status=$?
sed 's/^/  /' "$COUNTERS"
if [[ $status -ne 0 ]]; then
    echo "Printing ended with exit status $status." >&2
    exit "$status"
fi

# The offense validation listing of the same year, all categories, printed.
echo
echo "Offense validation listing for $YEAR, all categories:"
status=0
LISTING=$("$BATCH" --config "$INI" validate --category "All Categories" --from "$YEAR-01-01" \
    --to "$YEAR-12-31" 2>"$COUNTERS") &&
    "$BATCH" --config "$INI" print --report "$LISTING" \
        --pdf "$PRINTS/offense-validation-$LISTING.pdf" 2>>"$COUNTERS" || status=$?
sed 's/^/  /' "$COUNTERS"
if [[ $status -ne 0 ]]; then
    echo "The validation listing ended with exit status $status." >&2
    exit "$status"
fi

# The state's submission files of that report.
EXPORT="$DEMO/export"
mkdir -p "$EXPORT"
echo
echo "FDLE submission files of report $REPORT:"
status=0
"$BATCH" --config "$INI" export --report "$REPORT" --folder "$EXPORT" 2>"$COUNTERS" || status=$?
sed 's/^/  /' "$COUNTERS"
if [[ $status -ne 0 ]]; then
    echo "The export ended with exit status $status." >&2
    exit "$status"
fi
for file in "$EXPORT"/*.txt; do
    printf '  %-13s %4d lines\n' "$(basename "$file")" "$(wc -l <"$file")"
done

echo
echo "Demo installation: $DEMO"
echo "  configuration:   $INI"
echo "  databases:       $DEMO/Quelmark.Data/"
echo "  FDLE files:      $EXPORT/"
echo "  printed pages:   $PRINTS/"
echo "List the stored reports with:"
echo "  \"$BATCH\" --config \"$INI\" list"
echo "Start the desktop program on the demo with:"
echo "  (cd \"$DEMO\" && \"$ROOT/build/src/ucr\")"
if [[ -z "${DISPLAY:-}" ]]; then
    echo "  (it needs a graphical session: DISPLAY is not set here)"
fi
