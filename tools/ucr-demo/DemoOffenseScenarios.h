// Builds one synthetic offense: its report, charges, persons, property and
// vehicles, for a scenario of the offense summary's rules.
//
// Every scenario kind has variants; a coverage case names one variant of
// one kind, and the coverage cases together hold every category, counting
// rule and kind of bad data the generator promises. A random case draws the
// kind and its details from a realistic mix.
#pragma once

#include <QDate>

#include "DemoRecordRows.h"

class TDemoRandom;

struct TDemoOffenseContext {
    QDate RepDate;
    QDate PeriodFrom;
    QDate PeriodTo;
    // The offense was reported before the period: it is cleared within it.
    bool ReportedBeforePeriod = false;
};

namespace DemoOffenseScenarios {

// Number of coverage cases.
int CoverageCount();

// The offense of coverage case CoverageCase (0 <= CoverageCase <
// CoverageCount()), or of a random scenario when CoverageCase is -1,
// reported on Context.RepDate. Draws from Random only.
TDemoOffense Build(TDemoRandom& random, const TDemoOffenseContext& context, int coverageCase);

}  // namespace DemoOffenseScenarios
