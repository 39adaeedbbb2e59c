// Builds synthetic arrests: the arrested person and the charges, for a
// scenario of the arrest summary's rules.
//
// Persons are numbered; a person's facts (name, race, sex, date of birth)
// follow from the person seed and number alone, so a person arrested again
// keeps them. As for offenses, coverage cases name the variants that
// together hold every arrest category, base paper type, warrant status and
// kind of bad data; a random case draws a realistic mix.
#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "DemoRecordRows.h"

class TDemoRandom;

struct TDemoArrestContext {
    QDate ArrDate;
    QDate PeriodFrom;  // ages are drawn relative to it
    QString Agency;    // abbreviation of the arresting agency
    quint64 PersonSeed = 0;
};

// Persons and bookings handed out so far in one run.
struct TDemoArrestRunState {
    qint64 Persons = 0;         // person numbers from 100000000
    qint64 SpecialPersons = 0;  // person numbers from 900000000
    qint64 Bookings = 0;
};

namespace DemoArrestScenarios {

int CoverageCount();

// One arrest, or two when the scenario arrests the same person twice on the
// same date (the second one later that day), for coverage case
// CoverageCase or a random scenario (-1). Advances State.
std::vector<TDemoArrest> Build(TDemoRandom& random, const TDemoArrestContext& context,
                               TDemoArrestRunState& state, int coverageCase);

}  // namespace DemoArrestScenarios
