// Pieces shared by the offense and arrest scenarios: names, geography,
// times of day and the choice helper that lets a coverage case pick a
// variant where a random case draws.
#pragma once

#include <QString>
#include <QVariant>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "DemoRandom.h"

namespace DemoCommon {

// A surname, and a given name for sex "M" or "F" (either for anything else).
QString LastName(TDemoRandom& random);
QString FirstName(TDemoRandom& random, const QString& sex);
// A business name, for victims that are no person.
QString BusinessName(TDemoRandom& random);

struct TGeography {
    QVariant County, Zone, District;
};
// Mostly "Leon", some "Wakulla" and "Gadsden", now and then "LEON" or none;
// zones N, S, E, W and districts D1 to D4, now and then none.
TGeography Geography(TDemoRandom& random);

// "HH:MM" for a minute of the day in [FromMinute, ToMinute]; the range may
// wrap past midnight (FromMinute > ToMinute).
QString TimeOfDay(TDemoRandom& random, int fromMinute, int toMinute);

// A whole number or a null QVariant.
QVariant IntOrNull(bool isNull, int value);

// Picks among weighted choices: the coverage variant decides when there is
// one, the random generator otherwise.
class TChooser {
public:
    // Variant is a coverage variant (>= 0) or -1 for random choices.
    TChooser(TDemoRandom& random, int variant) : FRandom(random), FVariant(variant) {}

    // An index into Weights: (Variant / Stride) modulo the number of
    // weights for a coverage case, a weighted draw otherwise.
    int Vary(std::initializer_list<int> weights, int stride = 1);
    bool IsCoverage() const { return FVariant >= 0; }
    int Variant() const { return FVariant; }
    TDemoRandom& Random() { return FRandom; }

private:
    TDemoRandom& FRandom;
    int FVariant;
};

// The number of coverage variants of a table of scenario kinds (entries
// with a Coverage count).
template <typename Info, size_t N>
int CoverageCount(const Info (&kinds)[N]) {
    int count = 0;
    for (const Info& k : kinds) count += k.Coverage;
    return count;
}

// The kind and variant of coverage case CoverageCase (>= 0) in a table of
// scenario kinds (entries with Kind and Coverage); Fallback and -1 for a
// random case (-1) or one past the table.
template <typename Info, size_t N, typename Kind>
std::pair<Kind, int> CoverageVariant(const Info (&kinds)[N], int coverageCase, Kind fallback) {
    int rest = coverageCase;
    if (rest < 0) return {fallback, -1};
    for (const Info& k : kinds) {
        if (rest < k.Coverage) return {k.Kind, rest};
        rest -= k.Coverage;
    }
    return {fallback, -1};
}

}  // namespace DemoCommon
