/*
 * Maps raw offense, domestic-violence, arson-location and arrest codes to report line numbers
 * through fixed tables. It also derives the period letter and year from the end date, sums arrest
 * counts with overflow checks, and formats header texts. Each table is a function-local static,
 * built once on first use and only read afterwards. That is why these functions can be called from
 * several threads.
 */
#include "ucr_data/UcrDerivedFields.h"

#include <QHash>
#include <limits>

namespace {

using TLineTable = QHash<int, int>;

// Line numbers skip some values, so a lookup matches the exact code only; a code between two
// entries has no line.
const TLineTable& OffenseLines() {
    static const TLineTable lines{
        {110, 1},  {120, 2},  {210, 3},  {211, 4},  {220, 5},  {230, 6},  {310, 7},  {320, 8},
        {330, 9},  {340, 10}, {350, 11}, {360, 12}, {370, 13}, {400, 14}, {410, 15}, {1000, 16},
        {501, 19}, {502, 20}, {503, 21}, {511, 22}, {512, 23}, {513, 24}, {514, 25}, {521, 26},
        {522, 27}, {523, 28}, {524, 29}, {610, 30}, {620, 31}, {630, 32}, {640, 33}, {650, 34},
        {660, 35}, {670, 36}, {680, 37}, {690, 38}, {691, 39}, {692, 40}, {693, 41}, {710, 42},
        {720, 43}, {730, 44}, {740, 45}};
    return lines;
}

const TLineTable& DomesticViolenceLines() {
    static const TLineTable lines{{110, 1}, {120, 2}, {210, 3},  {211, 4},   {220, 5},  {230, 6},
                                  {400, 7}, {410, 8}, {1000, 9}, {1700, 10}, {1001, 11}};
    return lines;
}

const TLineTable& ArsonLines() {
    static const TLineTable lines{{100, 1}, {200, 2}, {300, 3}, {400, 4}, {500, 5},
                                  {600, 6}, {700, 7}, {800, 8}, {900, 9}, {1000, 10}};
    return lines;
}

// Two codes may share one line, so a line does not lead back to a single code.
const TLineTable& ArrestLines() {
    static const TLineTable lines{
        {100, 1},   {110, 2},   {120, 4},   {200, 5},   {210, 6},   {220, 7},   {230, 8},
        {300, 9},   {310, 9},   {400, 10},  {410, 11},  {500, 12},  {600, 13},  {610, 14},
        {620, 15},  {630, 16},  {670, 17},  {680, 18},  {640, 19},  {660, 20},  {650, 21},
        {690, 22},  {700, 23},  {800, 24},  {900, 25},  {1000, 26}, {1001, 27}, {1100, 28},
        {1110, 29}, {1120, 30}, {1200, 31}, {1300, 32}, {1400, 33}, {1410, 34}, {1420, 35},
        {1430, 36}, {1440, 37}, {1450, 38}, {1500, 39}, {1600, 40}, {1700, 41}, {1800, 42},
        {1900, 43}, {1910, 44}, {1920, 45}, {2000, 46}, {2100, 47}, {2200, 48}, {2300, 49},
        {2400, 50}, {2500, 51}, {2600, 52}};
    return lines;
}

std::optional<int> LineOf(const TLineTable& table, int code) {
    const auto it = table.constFind(code);
    if (it == table.constEnd()) return std::nullopt;
    return it.value();
}

int CheckedSum(int a, int b, const char* what) {
    // The sum is taken in 64 bits so the range test sees the true value; e.g. 2147483647 + 1 =
    // 2147483648 throws instead of wrapping.
    const qint64 sum = static_cast<qint64>(a) + b;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min()) {
        throw EUcrIntegerOverflow(
            QStringLiteral("Integer overflow in %1").arg(QLatin1String(what)));
    }
    return static_cast<int>(sum);
}

}  // namespace

QString ReportingPeriod(const QDate& dateTo) {
    if (!dateTo.isValid()) return {};
    // Months 1 to 6 give "S", 7 to 12 give "A": a date in June gives "S", one in July "A".
    return dateTo.month() <= 6 ? QStringLiteral("S") : QStringLiteral("A");
}

int ReportingYear(const QDate& dateTo) { return dateTo.isValid() ? dateTo.year() : 0; }

// Unlike the other lookups, an unknown offense code gives 0, not an empty value.
int UCROffenseType(int offenseType) { return LineOf(OffenseLines(), offenseType).value_or(0); }

std::optional<int> DV_OffenseType(int offenseType) {
    return LineOf(DomesticViolenceLines(), offenseType);
}

std::optional<int> UCRLocationType(int locationType) { return LineOf(ArsonLines(), locationType); }

std::optional<int> UCRArrestType(int arrestType) { return LineOf(ArrestLines(), arrestType); }

TUcrArrestTotals ArrestTotals(int juvenileMale, int juvenileFemale, int adultMale,
                              int adultFemale) {
    TUcrArrestTotals totals;
    totals.TotalJuv = CheckedSum(juvenileMale, juvenileFemale, "TotalJuv");
    totals.TotalAdult = CheckedSum(adultMale, adultFemale, "TotalAdult");
    // TotalArr adds the two totals already checked, so it can overflow even when each half fits.
    totals.TotalArr = CheckedSum(totals.TotalJuv, totals.TotalAdult, "TotalArr");
    return totals;
}

QString AgencyDisplayText(const QString& agency) {
    return agency.isEmpty() ? QStringLiteral("ALL") : agency;
}

QString StripPhoneNumber(const QString& phoneNumber) {
    QString text = phoneNumber;
    // Only these three characters are removed: "(123) 456-7890" becomes "123 4567890", keeping its
    // space.
    text.remove(QLatin1Char('-'));
    text.remove(QLatin1Char('('));
    text.remove(QLatin1Char(')'));
    return text;
}

QString ReportTypeSuffix(const QString& county, const QString& primaryName,
                         const QString& primaryArea, const QString& subName,
                         const QString& subArea) {
    QString suffix;
    // Example: county X, primary name Zone, area 3 and no sub-area give "   County: X  Zone: 3".
    if (!county.isEmpty()) suffix += QStringLiteral("   County: ") + county;
    if (!primaryArea.isEmpty())
        suffix += QStringLiteral("  ") + primaryName + QStringLiteral(": ") + primaryArea;
    if (!subArea.isEmpty())
        suffix += QStringLiteral("  ") + subName + QStringLiteral(": ") + subArea;
    return suffix;
}

QString CutToSize(const QString& text, int size) {
    // A negative size leaves the text whole; a size of 0 gives an empty string.
    if (size < 0 || text.size() <= size) return text;
    return text.left(size);
}
