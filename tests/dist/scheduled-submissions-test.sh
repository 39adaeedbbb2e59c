#!/bin/bash
# The scheduled submissions on a demo installation whose records fall in
# the previous month: both reports exported into the period's folder and
# printed beside; an unknown agency fails the run with a non-zero status.
# Usage: scheduled-submissions-test.sh UCR-BATCH UCR-DEMO SYSTEMD-SOURCE-DIR
set -euo pipefail
batch=$1 demo=$2 units=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

first=$(date +%Y-%m-01)
from=$(date -d "$first -1 month" +%F)
to=$(date -d "$first -1 day" +%F)
"$demo" init "$work/site" --offenses 300 --arrests 120 --from "$from" --to "$to" >/dev/null

run() {
    UCR_BATCH=$batch UCR_CONFIG=$work/site/Quelmark.Cfg/Quelmark.ini UCR_OUTPUT=$work/out "$@" \
        "$units/ucr-scheduled-submissions" >"$work/log" 2>&1
}

fail() { echo "FAIL: $*"; cat "$work/log"; exit 1; }

run env || fail "the run ended with status $?"
folder="$work/out/${from}_${to}"
for file in Admin.txt Offense.txt Weapon.txt DomViol.txt Arson.txt Property.txt Vehicle.txt Arrest.txt; do
    [[ -s $folder/$file ]] || fail "$file is missing in $folder"
done
pdfs=("$folder"/offense-submission-*.pdf "$folder"/arrest-submission-*.pdf)
for pdf in "${pdfs[@]}"; do
    [[ -s $pdf ]] || fail "no PDF $pdf"
done
grep -q "Report [0-9]*: done." "$work/log" || fail "the log does not say the reports are done"

status=0
run env UCR_AGENCY=NOPE || status=$?
((status != 0)) || fail "an unknown agency ended with status 0"
grep -q "The offense submission failed" "$work/log" || fail "the log does not name the failed submission"
grep -q "The arrest submission failed" "$work/log" || fail "the arrest submission was not tried"

# The units hold no secret and are not enabled by installing them.
! grep -qiE "password|PGPASS|secret" "$units"/quelmark-ucr-submissions.* || fail "a unit mentions a password"
grep -q "^OnCalendar=" "$units/quelmark-ucr-submissions.timer" || fail "the timer has no calendar"
if command -v systemd-analyze >/dev/null; then
    systemd-analyze calendar "$(sed -n 's/^OnCalendar=//p' "$units/quelmark-ucr-submissions.timer")" >/dev/null ||
        fail "systemd does not read the timer's calendar"
fi
echo "scheduled submissions: ok"
