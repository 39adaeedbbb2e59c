/*
 * Draws names, geography and times of day from fixed tables through the caller's generator, and
 * implements TChooser's choice between a coverage variant and a weighted draw. Every helper takes
 * the generator by reference, so the order of the calls decides which values a seed yields.
 */
#include "DemoRecordCommon.h"

#include <iterator>

namespace DemoCommon {
namespace {

const char* const kLastNames[] = {
    "SMITH",    "JOHNSON",   "WILLIAMS", "BROWN",     "JONES",    "GARCIA",   "MILLER",
    "DAVIS",    "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ",    "GONZALEZ", "WILSON",
    "ANDERSON", "THOMAS",    "TAYLOR",   "MOORE",     "JACKSON",  "MARTIN",   "LEE",
    "PEREZ",    "THOMPSON",  "WHITE",    "HARRIS",    "SANCHEZ",  "CLARK",    "RAMIREZ",
    "LEWIS",    "ROBINSON",  "WALKER",   "YOUNG",     "ALLEN",    "KING",     "WRIGHT",
    "SCOTT",    "TORRES",    "NGUYEN",   "HILL",      "FLORES",   "GREEN",    "ADAMS",
    "NELSON",   "BAKER",     "HALL",     "RIVERA",    "CAMPBELL", "MITCHELL", "CARTER",
    "ROBERTS",  "O'NEAL",    "MCBRIDE",  "DUPREE",    "ST. JOHN", "BEASLEY",  "HOLLOWAY"};
const char* const kMaleNames[] = {
    "JAMES",  "ROBERT",  "JOHN",        "MICHAEL", "DAVID",   "WILLIAM", "RICHARD", "JOSEPH",
    "THOMAS", "CHARLES", "CHRISTOPHER", "DANIEL",  "MATTHEW", "ANTHONY", "MARK",    "DONALD",
    "JOSE",   "LUIS",    "TYRONE",      "DEANDRE", "CODY",    "TRAVIS",  "JAMAL",   "KEVIN"};
const char* const kFemaleNames[] = {
    "MARY",    "PATRICIA", "JENNIFER", "LINDA", "ELIZABETH", "BARBARA", "SUSAN",  "JESSICA",
    "SARAH",   "KAREN",    "LISA",     "NANCY", "BETTY",     "MARIA",   "ASHLEY", "KIMBERLY",
    "TANISHA", "BRITTANY", "CARMEN",   "ROSA",  "KAYLA",     "DESTINY", "MONICA", "AMBER"};
const char* const kBusinesses[] = {
    "QUICK STOP #14",         "GREENFIELD MARKET",     "SUNSHINE FUEL",  "FIRST COASTAL BANK",
    "WALTON HARDWARE",        "CAPITAL CITY PHARMACY", "PIZZA PALACE",   "LAKEVIEW APARTMENTS",
    "BIG BEND AUTO PARTS",    "TALLY ELECTRONICS",     "CORNER LIQUORS", "HARBOR MARINA",
    "GREENFIELD HIGH SCHOOL", "CITY OF GREENFIELD",    "DOLLAR DEPOT",   "SEMINOLE STORAGE"};

// The index is uniform over the table's N entries, and N comes from the array type, so growing a
// table needs no count to change.
template <size_t N>
QString PickName(TDemoRandom& random, const char* const (&names)[N]) {
    return QString::fromLatin1(names[random.Below(static_cast<quint32>(N))]);
}

}  // namespace

QString LastName(TDemoRandom& random) { return PickName(random, kLastNames); }

QString FirstName(TDemoRandom& random, const QString& sex) {
    // The coin is drawn only when Sex is neither "M" nor "F", so the number of draws, and with it
    // every later value, depends on Sex.
    const bool male = sex == u"M" || (sex != u"F" && random.Chance(500));
    return male ? PickName(random, kMaleNames) : PickName(random, kFemaleNames);
}

QString BusinessName(TDemoRandom& random) { return PickName(random, kBusinesses); }

TGeography Geography(TDemoRandom& random) {
    TGeography g;
    static const char* const counties[] = {"Leon", "Wakulla", "Gadsden", "LEON"};
    // The fifth weight has no county, so 20 draws in 1000 leave County a null QVariant. Zone and
    // district below follow the same pattern, so each call makes exactly three draws.
    const int county = random.Weighted({820, 70, 60, 30, 20});
    if (county < 4) g.County = QString::fromLatin1(counties[county]);
    static const char* const zones[] = {"N", "S", "E", "W"};
    const int zone = random.Weighted({300, 250, 250, 180, 20});
    if (zone < 4) g.Zone = QString::fromLatin1(zones[zone]);
    const int district = random.Weighted({300, 280, 230, 170, 20});
    if (district < 4) g.District = QStringLiteral("D%1").arg(district + 1);
    return g;
}

QString TimeOfDay(TDemoRandom& random, int fromMinute, int toMinute) {
    // Example: 23:00 to 01:00 is From 1380 and To 60, so span = 60 + 1440 - 1380 = 120 and minute
    // = (1380 + 0..120) % 1440. Equal bounds give that one minute.
    const int span = toMinute >= fromMinute ? toMinute - fromMinute : toMinute + 1440 - fromMinute;
    const int minute = (fromMinute + random.Between(0, span)) % 1440;
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

QVariant IntOrNull(bool isNull, int value) { return isNull ? QVariant() : QVariant(value); }

int TChooser::Vary(std::initializer_list<int> weights, int stride) {
    // A coverage case draws nothing: variant 7 with stride 2 and three weights gives (7 / 2) % 3 =
    // 0, so separate choices can read separate digits of one variant.
    if (FVariant >= 0) return (FVariant / stride) % static_cast<int>(weights.size());
    return FRandom.Weighted(weights);
}

}  // namespace DemoCommon
