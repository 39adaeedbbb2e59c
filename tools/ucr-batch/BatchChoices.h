// The selection of a run from the command line: the options --from, --to,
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

// --from and --to alone, for commands over a period.
QList<QCommandLineOption> PeriodOptions();
// The period of Line. Throws EBatchError with EBatchExit::Usage when a date
// is missing or not YYYY-MM-DD, or the period ends before it begins.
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
