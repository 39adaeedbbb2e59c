// The selection of a run from the command line: the options --from, --to
// (or --period),
// --agency, --county, --zone and --district, turned into the choices the
// agency and date-range dialog makes.
#pragma once

#include "ucr_data/dmUCR.h"

#include <QCommandLineOption>
#include <QList>

class TBatchCommandLine;

struct TBatchPeriod {
    QDate From;
    QDate To;
};

// --from and --to, or --period, for commands over a period.
QList<QCommandLineOption> PeriodOptions();
// The period of Line: --from to --to, or the previous month, quarter, half
// or year before today that --period names. Throws EBatchError with
// EBatchExit::Usage when a date is missing or no date, the period ends
// before it begins, --period names no period or comes with --from/--to.
TBatchPeriod SelectedPeriod(const TBatchCommandLine& line);

// The selection options, for the option list of a run command.
QList<QCommandLineOption> SelectionOptions();

// The choices of Line, without AgencyName. Throws EBatchError with
// EBatchExit::Usage when a date is missing or not YYYY-MM-DD, or the period
// ends before it begins.
TUcrHeaderChoices SelectionChoices(const TBatchCommandLine& line);

// Sets the AgencyName of Choices: the name of its agency in the agency
// table (read through dtmMastCfg), or "All Agencies" when none is chosen.
// Throws EBatchError with EBatchExit::Usage when the agency is not there.
void SetAgencyName(TUcrHeaderChoices& choices);
